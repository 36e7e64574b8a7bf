#include "Platform/FolvexCapture/HubServer.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <set>
#include <map>
#include <memory>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubOutput.h"
#include "Platform/FolvexCapture/HubQueue.h"
#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/Imaging/ImageBounds.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/DirectoryWatch.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/XBase/XBaseError.h"

namespace folvex::hub {

namespace {

constexpr int64_t kWaitSliceMs = 200;
// The pauses before work that the machine kept from being done (a job not taken,
// a PDF not written) is tried again: doubled after each failure, up to the longest.
constexpr int64_t kFirstRetryMs = 1000;
constexpr int64_t kLongestRetryMs = 60000;
constexpr const char* kPdfExtension = ".pdf";
constexpr const char* kHungMessage = "The document is hung.";
constexpr const char* kErrorsMessage = "The document finished with errors.";

std::string describe(const rt::Error& e) {
  std::string text = e.description();
  return text.empty() ? "Error " + std::to_string(e.number()) : text;
}

// The text of the failure being handled, whatever was thrown.
std::string describeCurrentFailure() {
  try {
    throw;
  } catch (const rt::Error& e) {
    return describe(e);
  } catch (const std::bad_alloc&) {
    return "Out of memory.";
  } catch (const std::exception& e) {
    return std::string("Unexpected failure: ") + e.what();
  } catch (...) {
    return "Unexpected failure.";
  }
}

// True while the failure being handled is a lock another writer held beyond the
// lock bound (a table's record or header, or a lock file of the hub): it goes
// when the writer lets go, so the work is tried again rather than given up.
bool isLockRefusal() {
  try {
    throw;
  } catch (const rt::Error& e) {
    return e.number() == xb::err::LockRefused || e.number() == rt::err::PermissionDenied;
  } catch (...) {
    return false;
  }
}

// True while the failure being handled is one the machine causes and that goes
// when its cause does: a lock another writer holds, a full disk, a denied
// permission, a failing disk. What it kept from being done is done later; it is
// never the document's fault.
bool isPassingFailure() {
  try {
    throw;
  } catch (const rt::Error& e) {
    switch (e.number()) {
      case xb::err::LockRefused:
      case rt::err::PermissionDenied:
      case rt::err::PathFileAccess:
      case rt::err::DiskFull:
      case rt::err::DeviceIO:
        return true;
      default:
        return false;
    }
  } catch (...) {
    return false;
  }
}

bool isLink(const std::string& path) {
  try {
    return (sys::attributes(path) & sys::attr::Link) != 0;
  } catch (const rt::Error&) {
    return false;  // missing
  }
}

// The file a start leaves in the folder of a document it finds in progress (its
// server was killed midway): the document is converted again, and a start that
// finds the file there again marks it hung, so a drop that brings its server
// down every time is not tried for ever.
constexpr const char* kRestartMark = ".restarted";

// The files of a folder (none when it is missing), end markers first or last.
std::vector<std::string> filesOf(const std::string& folder, bool markersFirst) {
  std::vector<std::string> files;
  if (isLink(folder) || !sys::folderExists(folder)) return files;
  for (const sys::DirEntry& entry : sys::listFolder(folder)) {
    if (!entry.isFolder()) files.push_back(entry.name);
  }
  std::stable_partition(files.begin(), files.end(),
                        [&](const std::string& name) { return isEndMarker(name) == markersFirst; });
  return files;
}

// True when the folder holds an end marker: a claim moved it in, and the drop's
// folder is never left with one once the document has ended.
bool holdsEndMarker(const std::string& folder) {
  const std::vector<std::string> files = filesOf(folder, true);
  return !files.empty() && isEndMarker(files.front());
}

// Removes the files of a folder and the folder; what cannot be removed stays.
// A link in the folder's place is never followed (the caller refuses it). The
// end marker goes first: a removal cut short leaves no complete drop behind.
void removeFolderOfFiles(const std::string& folder) {
  try {
    for (const std::string& name : filesOf(folder, true)) sys::deleteFile(sys::joinPath(folder, name));
    if (!isLink(folder) && sys::folderExists(folder)) sys::removeFolder(folder);
  } catch (const rt::Error&) {
    // A reader holds a file: the folder stays until the document is deleted at the hub.
  }
}

// Moves the files of a claimed drop from its document's folder back into the
// watched folder, the end marker last so that the drop is complete again only
// when whole, and removes the folder. A file that cannot go back is said and
// keeps the folder, so nothing of the drop is lost; false then.
bool putBack(const std::string& docFolder, const std::string& watchedFolder) {
  bool whole = true;
  try {
    for (const std::string& name : filesOf(docFolder, false)) {
      if (name == kRestartMark) continue;
      const std::string taken = sys::joinPath(docFolder, name);
      try {
        sys::moveFile(taken, sys::joinPath(watchedFolder, name));
      } catch (const rt::Error& e) {
        say(std::string("The file ") + taken + " cannot go back to " + watchedFolder + ": " + describe(e));
        whole = false;
      }
    }
  } catch (const rt::Error& e) {
    say(std::string("The folder ") + docFolder + " cannot be read: " + describe(e));
    whole = false;
  }
  if (whole) removeFolderOfFiles(docFolder);
  return whole;
}

// The drop as it lies in the document's folder since it was taken; an empty one
// (no ticket, no pages) when its files are gone.
Drop takenDrop(const std::string& docFolder, const std::string& document) {
  if (sys::folderExists(docFolder)) {
    for (Drop& drop : completeDrops(docFolder)) {
      if (drop.document == document) return drop;
    }
  }
  Drop none;
  none.folder = docFolder;
  none.document = document;
  none.ticket = sys::joinPath(docFolder, document + ".job");
  return none;
}

struct StopRequested {};

// Why the pages of a document are more than one document may hold, counted from
// the files' headers before any page is decoded; empty when they are not. A file
// that cannot be read here is reported when its page is read.
std::string beyondBounds(const std::vector<std::string>& files) {
  ImageExtent all;
  for (const std::string& file : files) {
    ImageExtent one;
    try {
      one = imageExtent(sys::readFile(file, kMaxPageBytes), img::kMaxDocumentPages - all.pages);
    } catch (const rt::Error&) {
      continue;
    }
    all.pages += one.pages;
    all.pixels = std::min(all.pixels + one.pixels, img::kMaxDocumentPixels + 1);
    if (all.pages > img::kMaxDocumentPages) {
      return "The job holds more than " + std::to_string(img::kMaxDocumentPages) +
             " pages, more than one document may hold.";
    }
  }
  if (all.pixels > img::kMaxDocumentPixels) {
    return "The pages of the job hold more than " + std::to_string(img::kMaxDocumentPixels) +
           " pixels, more than one document may hold.";
  }
  return {};
}

// Converts the drop's pages into the PDF `output`, written with the station as the
// owner of its temporary file; each problem goes to `error` and keeps the PDF from
// being written. The written file, or none.
// A stop requested between two pages of a document that has met no error yet
// raises StopRequested: the job is left for a later pass.
// Where a job's PDF goes: its pinned folder, or why there is none.
struct Output {
  const OutputFolder* folder;
  std::string path;      // for the messages
  std::string unusable;  // why the folder cannot be used
};

std::optional<sys::FileIdentity> convert(SystemLog& log, const std::string& workflow, const Drop& job,
                                         const Output& output, const std::string& station,
                                         const std::function<void(const std::string&)>& onPage,
                                         const std::function<bool()>& stopping,
                                         const std::function<void(const std::string&)>& error) {
  bool failed = false;
  auto fail = [&](const std::string& message) {
    failed = true;
    error(message);
  };
  JobTicket ticket;
  try {
    ticket = readTicket(job.ticket);
  } catch (...) {
    fail(describeCurrentFailure());
  }
  const DropPages pages = sys::folderExists(job.folder) ? dropPages(job) : DropPages{{}, {"The job holds no page image."}};
  for (const std::string& problem : pages.problems) fail(problem);

  if (const std::string over = beyondBounds(pages.files); !over.empty()) {
    fail(over);
    return std::nullopt;
  }

  PdfWriter pdf;
  pdf.setInfo({ticket.author, ticket.keywords, ticket.title, ticket.subject});
  bool stopped = false;
  for (const std::string& file : pages.files) {
    try {
      if (onPage) onPage(file);
      stopped = !readPageImages(sys::readFile(file, kMaxPageBytes), [&](PageImage&& page) {
        pdf.addPage(std::move(page));
        return !stopping();
      });
    } catch (...) {
      fail("Image " + sys::fileNameOf(file) + ": " + describeCurrentFailure());
    }
    // Asked after each page (never twice for one). A document with errors ends
    // with those found so far.
    if (stopped) {
      if (!failed) throw StopRequested{};
      break;
    }
  }
  if (failed) return std::nullopt;
  std::optional<sys::FileIdentity> written;
  try {
    if (!output.folder) rt::raise(rt::err::PathFileAccess, "", output.unusable);
    written = output.folder->write(sys::fileNameOf(output.path), pdf.build(), station);
  } catch (const OutputBlocked&) {
    throw;  // not the job's fault: it waits (HubServer::waitForOutput)
  } catch (...) {
    fail("The PDF " + output.path + " cannot be written: " + describeCurrentFailure());
    return std::nullopt;
  }
  // The PDF is written whatever becomes of its event row: a log that cannot take
  // the row is what failed, and is said so.
  try {
    log.event(job.document, workflow, eventtype::Result, "Written " + output.path);
  } catch (...) {
    say("Document " + job.document + " of " + workflow + ": the PDF " + output.path +
        " is written, but its event cannot be logged: " + describeCurrentFailure());
  }
  return written;
}

}  // namespace

struct HubServer::Document {
  uint32_t row = 0;
  std::string name;
  std::string workflow;  // the workflow it is filed under
  int32_t status = docstatus::Pending;
  std::string errors;
  bool deferred = false;  // ended, but a log was locked: a later pass finishes it
  // The drop as it was taken from its watched folder, for a document taken in this
  // pass: a stop midway puts it back there.
  std::optional<Drop> origin{};
};

HubServer::HubServer(std::string hub, ServerOptions options)
    : paths_(std::move(hub)),
      options_(std::move(options)),
      machine_(sys::computerName()),
      log_(paths_, machine_, options_.station.empty() ? machine_ : options_.station, options_.creator) {
  if (options_.station.empty()) options_.station = machine_;
  requirePlainName(options_.station, "Station");
  createHubTree(paths_);
  createStationTable(paths_, options_.station);
  // One server per station on a hub: a second one would step the first one's
  // documents as its own, convert them twice and remove the other's PDFs.
  const std::string mark = paths_.stationMark(options_.station);
  try {
    stationMark_ = std::make_unique<sys::LockedFile>(mark);
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::PermissionDenied) throw;
    rt::raise(rt::err::PermissionDenied, "",
              "The station " + options_.station + " is served by another server on this hub (" + mark +
                  " is held); each server of a hub needs a station of its own (--station)");
  }
  stationMark_->write(options_.creator + "\r\n");

  // What a server of this station was writing when it stopped: no other server
  // writes under this station's name while this one holds the mark.
  std::vector<Workflow> workflows;
  try {
    workflows = activeWorkflows(paths_);
  } catch (...) {
    // No workflow to look into yet.
  }
  std::set<std::string> outputs;
  for (const Workflow& workflow : workflows) outputs.insert(workflow.outputFolder);
  // An output folder that is a link now was made one by its operator: it is used
  // while it leads where it leads now, never once swapped or pointed elsewhere.
  for (const std::string& folder : outputs) {
    if (const std::optional<sys::FileIdentity> target = linkedFolder(folder)) acceptedLinks_[folder] = *target;
  }
  for (const std::string& folder : outputs) {
    try {
      if (const int removed = sys::removeTemporaryFiles(folder, options_.station)) {
        say(std::string("Removed ") + std::to_string(removed) + " temporary file(s) that station " + options_.station + " left in " + folder);
      }
    } catch (const rt::Error&) {
      // A missing or unreadable output folder: each job says so when it is written.
    }
  }
  recoverInterrupted(workflows);
}

void HubServer::recoverInterrupted(const std::vector<Workflow>& workflows) {
  std::vector<SystemLog::Row> rows;
  try {
    rows = log_.rows();
  } catch (...) {
    say(std::string("The active log cannot be read: ") + describeCurrentFailure() +
        "; what a stopped server left is taken up at the next start.");
    return;
  }
  for (const Workflow& workflow : workflows) {
    try {
      // A claim cut short: a document folder that no queue row names. A live
      // server claims only under the Submission lock, so none is in the middle of one.
      {
        HeldLockFile submissions(paths_.submissionLock(workflow.name), kSubmissionWaitMs);
        const std::string docs = sys::joinPath(paths_.workflowFolder(workflow.name), kDocsFolder);
        if (!isLink(docs) && sys::folderExists(docs)) {
          const std::set<std::string> queued = queuedDocuments(paths_, workflow.name);
          for (const sys::DirEntry& entry : sys::listFolder(docs)) {
            if (entry.isFolder() && !(entry.attributes & sys::attr::Link) && !queued.count(entry.name)) {
              recoverClaim(workflow.name, entry.name);
            }
          }
        }
      }
      // A queue row of this station that no active row names: taken but never
      // logged, or put back midway (its drop goes back whole to the watched
      // folder, and is taken again), or finished but not yet taken off the queue
      // (its folder emptied, marker first). The queue row goes last.
      std::set<std::string> logged;
      for (const SystemLog::Row& row : rows) {
        if (row.workflow == workflow.name) logged.insert(row.document);
      }
      for (const std::string& document : documentsOfStation(paths_, workflow.name, options_.station)) {
        if (logged.count(document)) continue;
        const std::string folder = paths_.docFolder(workflow.name, document);
        const bool claim = recoverClaim(workflow.name, document);
        if (!claim || !sys::folderExists(folder)) dequeue(workflow.name, document);
      }
    } catch (...) {
      say(std::string("Workflow ") + workflow.name + ": what a stopped server left cannot be taken up now: " +
          describeCurrentFailure());
    }
  }
  if (options_.stepwise) return;  // its documents are in progress by design

  // Documents this machine took on and never ended: their server stopped midway.
  // Each is converted again; one that was in progress at the start before too
  // (it stopped its server again) is hung.
  for (const SystemLog::Row& doc : ownRows()) {
    if (doc.ended || (doc.status != docstatus::Pending && doc.status != docstatus::Active)) continue;
    const std::string mark = sys::joinPath(paths_.docFolder(doc.workflow, doc.document), kRestartMark);
    if (linkOnTheWay(doc.workflow, doc.document).empty() && !sys::pathExists(mark)) {
      try {
        sys::writeFile(mark, "");
      } catch (const rt::Error&) {
        // Its folder is gone: converting it says so.
      }
      say("Document " + doc.document + " of " + doc.workflow +
          " was in progress when the server stopped: it is converted again.");
      continue;
    }
    const uint32_t error = log_.event(doc.document, doc.workflow, eventtype::Error,
                                      "The server stopped before the document was converted.");
    log_.markHung(doc.row, doc.document, joinErrorList({error}));
  }
}

bool HubServer::recoverClaim(const std::string& workflow, const std::string& document) {
  const std::string folder = paths_.docFolder(workflow, document);
  if (!linkOnTheWay(workflow, document).empty()) return false;
  if (!holdsEndMarker(folder)) {
    removeFolderOfFiles(folder);
    return false;
  }
  const std::string watched = workflowFolders(paths_, workflow).watchedFolder;
  if (putBack(folder, watched)) {
    say("Job " + document + " of " + workflow + ", claimed by a server that stopped, goes back to " + watched + ".");
  }
  return true;
}

HubServer::~HubServer() {
  try {
    // Removed while still held, so no other server holds a mark gone from the path.
    if (stationMark_) stationMark_->remove();
  } catch (...) {
    // Removed by someone else already.
  }
  stationMark_.reset();
}

void HubServer::tell(const std::string& key, const std::string& text) {
  toldNow_.insert(key);
  if (told_.insert(key).second) say(text);
}

void HubServer::recover(const std::string& workflow, const std::string& document, const std::string& failure,
                        bool lockHeld) {
  say(std::string("Workflow ") + workflow + ": " + failure);
  try {
    std::optional<HeldLockFile> submissions;
    if (!lockHeld) submissions.emplace(paths_.submissionLock(workflow), kSubmissionWaitMs);
    say(std::string("Workflow ") + workflow + ": " + recoverQueue(paths_, workflow, document));
  } catch (...) {
    say(std::string("Workflow ") + workflow + ": the queue cannot be repaired: " + describeCurrentFailure());
  }
}

void HubServer::dequeue(const std::string& workflow, const std::string& document) {
  try {
    dequeueDocument(paths_, workflow, document, options_.station);
    pendingDequeues_.erase({workflow, document});
  } catch (...) {
    if (isLockRefusal()) {
      // Another writer holds the queue: the rows are blanked in a later pass.
      pendingDequeues_.insert({workflow, document});
      return;
    }
    recover(workflow, document, describeCurrentFailure(), false);
    pendingDequeues_.erase({workflow, document});
  }
}

const Outcome& HubServer::outcomeOf(const std::string& document) const {
  const auto found = options_.outcomes.find(document);
  return found == options_.outcomes.end() ? options_.outcome : found->second;
}

bool HubServer::isInProgress(int32_t status, const Outcome& outcome) const {
  if (outcome.ending == Ending::Stays && status == outcome.status) return false;
  return status == docstatus::Pending || status == docstatus::Active || status == docstatus::Finished ||
         status == docstatus::FinishedWithErrors;
}

std::vector<SystemLog::Row> HubServer::ownRows() const {
  // The station that took a document on is in its workflow's queue: read each
  // workflow's queue once.
  std::map<std::string, std::set<std::string>> byWorkflow;
  std::vector<SystemLog::Row> own;
  for (SystemLog::Row& row : log_.rows()) {
    auto found = byWorkflow.find(row.workflow);
    if (found == byWorkflow.end()) {
      std::set<std::string> documents;
      try {
        documents = documentsOfStation(paths_, row.workflow, options_.station);
      } catch (const rt::Error&) {
        // No such workflow (any more): none of its documents is this station's.
      }
      found = byWorkflow.emplace(row.workflow, std::move(documents)).first;
    }
    if (found->second.count(row.document)) own.push_back(std::move(row));
  }
  return own;
}

int HubServer::inProgress() const {
  int count = 0;
  for (const SystemLog::Row& row : ownRows()) {
    if (isInProgress(row.status, outcomeOf(row.document))) ++count;
  }
  return count;
}

int HubServer::runOnce(const std::function<bool()>& stop) {
  int ended = 0;
  // Asked between the pages of a document as well.
  struct Asked {
    HubServer& server;
    ~Asked() { server.stop_ = nullptr; }
  } asked{*this};
  stop_ = &stop;
  // What was told once stays told while it is in sight: the keys met in this pass.
  struct Forget {
    HubServer& server;
    ~Forget() {
      server.told_.swap(server.toldNow_);
      server.toldNow_.clear();
    }
  } forget{*this};
  for (const auto& [workflow, document] : std::set<std::pair<std::string, std::string>>(pendingDequeues_)) {
    dequeue(workflow, document);
  }
  // Documents taken in an earlier pass first, so that a new drop waits a pass for its next step.
  std::vector<SystemLog::Row> rows;
  try {
    rows = ownRows();
  } catch (...) {
    say(std::string("The active log cannot be read: ") + describeCurrentFailure());
  }
  for (const SystemLog::Row& row : rows) {
    if (stopping()) return ended;
    if (!isInProgress(row.status, outcomeOf(row.document))) continue;
    // One the machine kept from moving on waits for its pause, not converted again every pass.
    const std::string key = "step:" + row.workflow + "/" + row.document;
    if (pausing(key)) continue;
    Document doc{row.row, row.document, row.workflow, row.status, row.errors};
    // Unless stepwise, a document goes through every step in one pass (one a
    // stopped server left, converted again).
    bool left = step(doc);
    while (!left && !options_.stepwise) left = step(doc);
    if (left && !doc.deferred) ++ended;
    if (!doc.deferred) resume(key);
  }

  std::vector<Workflow> workflows;
  std::vector<std::string> passedOver;
  try {
    workflows = activeWorkflows(paths_, &passedOver);
  } catch (...) {
    say(std::string("The workflows cannot be read: ") + describeCurrentFailure());
  }
  for (const std::string& why : passedOver) tell(why, why);
  for (const Workflow& workflow : workflows) {
    std::vector<Drop> drops;
    try {
      drops = completeDrops(workflow.watchedFolder);  // one listing for the whole backlog
    } catch (...) {
      say(std::string("Watched folder of ") + workflow.name + ": " + describeCurrentFailure());
      continue;
    }
    for (const Drop& drop : drops) {
      if (stopping()) return ended;
      std::optional<Document> doc = take(workflow, drop);
      if (!doc) continue;
      if (options_.stepwise) continue;
      while (!step(*doc)) {
      }
      if (!doc->deferred) ++ended;
    }
  }
  return ended;
}

std::string HubServer::linkOnTheWay(const std::string& workflow, const std::string& document) const {
  const std::string docs = sys::joinPath(paths_.workflowFolder(workflow), kDocsFolder);
  for (const std::string& level : {paths_.workflows(), paths_.workflowFolder(workflow), docs,
                                   paths_.docFolder(workflow, document)}) {
    if (isLink(level)) return "The folder " + level + " is a link.";
  }
  return {};
}

void HubServer::removeDocFolder(const std::string& workflow, const std::string& document) const {
  if (linkOnTheWay(workflow, document).empty()) removeFolderOfFiles(paths_.docFolder(workflow, document));
}

void HubServer::refuse(const std::string& workflow, const Drop& drop, const std::string& reason) {
  say(std::string("Job ") + sys::fileNameOf(drop.marker) + " of " + workflow + " refused: " + reason);
  // A name the tables cannot hold gets its event row only; any other job ends
  // with errors in the logs, as a client following it expects.
  const bool named = sys::isPlainName(drop.document) && fitsTextField(drop.document, docLogFields()[D_DOCNAME].length);
  const uint32_t event = log_.event(named ? drop.document : "", workflow, eventtype::Error, reason);
  if (named) {
    const uint32_t row = log_.submit(drop.document, workflow, options_.creator);
    log_.finish(row, drop.document, docstatus::FinishedWithErrors, joinErrorList({event}));
  }
  // Without its marker the drop is no longer complete: the client's files stay
  // where they are, and no later pass refuses it again.
  sys::deleteFile(drop.marker);
}

std::optional<HubServer::Document> HubServer::take(const Workflow& workflow, Drop drop) {
  const std::string& name = drop.document;
  const Outcome& outcome = outcomeOf(name);
  const std::string filedUnder = outcome.workflow.empty() ? workflow.name : outcome.workflow;
  std::string docFolder;
  // A job the machine kept from being taken waits for its pause (a claim put back
  // would otherwise wake the watch and be tried again at once, for ever).
  const std::string key = "take:" + workflow.name + "/" + name;
  if (pausing(key)) return std::nullopt;
  // Rows of that name a lock kept from going are blanked first: a job taken now
  // would have its own rows blanked with them.
  if (pendingDequeues_.count({filedUnder, name})) return std::nullopt;
  try {
    if (filedUnder != workflow.name && !sys::fileExists(paths_.queueTable(filedUnder))) {
      createWorkflow(paths_, {filedUnder, "", workflow.outputFolder}, options_.creator);
    }
    // Taken under the workflow's Submission lock: while another writer holds it
    // the drop stays where it is, and the next pass tries again.
    HeldLockFile submissions(paths_.submissionLock(filedUnder));
    // Another server may have taken the job since the listing.
    if (!sys::pathExists(drop.marker) && !isLink(drop.marker)) return std::nullopt;

    std::string refusal = drop.refusal;
    if (refusal.empty() && (!fitsTextField(name, docLogFields()[D_DOCNAME].length) ||
                            !fitsTextField(sys::fileNameOf(drop.ticket), queueFields()[Q_FileName].length))) {
      refusal = "The name does not fit the hub's tables: " + sys::fileNameOf(drop.marker);
    }
    if (refusal.empty()) {
      // Its PDF's name must fit the output folder (its temporary file's is cut to fit).
      const std::string output =
          filedUnder == workflow.name ? workflow.outputFolder : workflowFolders(paths_, filedUnder).outputFolder;
      const size_t limit = sys::nameLimit(output);
      if (name.size() + std::string_view(kPdfExtension).size() > limit) {
        refusal = "The name does not fit the output folder: " + name + kPdfExtension + " is longer than the " +
                  std::to_string(limit) + " bytes a name there may hold.";
      }
    }
    if (refusal.empty()) refusal = linkOnTheWay(filedUnder, name);
    if (!refusal.empty()) {
      refuse(filedUnder, drop, refusal);
      return std::nullopt;
    }
    // A complete drop without its ticket is the client's to mend: it is never half
    // taken, and said once while it lies there. Looked up at the path as well, in
    // case it came after the files were listed.
    if (!holdsTicket(drop)) {
      if (!sys::pathExists(drop.ticket) && !isLink(drop.ticket)) {
        tell("noticket:" + drop.marker, "Job " + name + " of " + workflow.name + " is not taken: its job ticket " +
                                            sys::fileNameOf(drop.ticket) + " is missing in " + drop.folder +
                                            "; the drop is left for its client.");
        return std::nullopt;
      }
      drop.files.push_back(drop.ticket);
    }
    // An earlier job of the same name is still in the workflow (in progress, or
    // hung until a client deletes it): this one waits until it has gone.
    bool waits = false;
    try {
      waits = queueHolds(paths_, filedUnder, name);
    } catch (...) {
      if (isLockRefusal()) throw;
      recover(filedUnder, "", describeCurrentFailure(), true);
      waits = queueHolds(paths_, filedUnder, name);
    }
    if (waits) {
      tell("waits:" + filedUnder + "/" + name, "Information: job " + name + " of " + workflow.name +
                                                   " waits until the earlier document of that name leaves " +
                                                   filedUnder + ".");
      return std::nullopt;
    }

    docFolder = paths_.docFolder(filedUnder, name);
    // Left by an earlier job of the same name: emptied, or a claim cut short put
    // back whole (the drop listed here is then taken in a later pass).
    if (sys::folderExists(docFolder)) {
      if (recoverClaim(filedUnder, name) || sys::folderExists(docFolder)) return std::nullopt;
    }
    sys::createFolders(docFolder);
    // The claim: the marker moves first, so that a drop gone meanwhile is not taken.
    try {
      sys::moveFile(drop.marker, sys::joinPath(docFolder, sys::fileNameOf(drop.marker)));
    } catch (const rt::Error& e) {
      removeFolderOfFiles(docFolder);
      if (!sys::pathExists(drop.marker)) return std::nullopt;  // taken by another meanwhile
      pauseAfterFailure(key);
      tell(key, "Job " + name + " of " + workflow.name + " is not taken: its end marker " + drop.marker +
                    " cannot be moved into " + docFolder + ": " + describe(e) + "; it is tried again.");
      return std::nullopt;
    }
    try {
      for (const std::string& file : dropFiles(drop)) {
        if (file != drop.marker) sys::moveFile(file, sys::joinPath(docFolder, sys::fileNameOf(file)));
      }
      try {
        enqueueDocument(paths_, {filedUnder, name, sys::fileNameOf(drop.ticket), workflow.watchedFolder, docFolder,
                                 machine_, options_.station});
      } catch (...) {
        // Rows a failed write left (in the table, perhaps in no index) would hold
        // the job's name in the queue: they go, and the index is built again.
        // Where another writer's lock stopped the write (perhaps after the queue
        // row was written), the rows go at the start of a later pass; no other
        // row holds the name, as the queue said under the Submission lock.
        if (isLockRefusal()) pendingDequeues_.insert({filedUnder, name});
        else recover(filedUnder, name, describeCurrentFailure(), true);
        throw;
      }
    } catch (...) {
      putBack(docFolder, drop.folder);
      throw;
    }
  } catch (...) {
    const std::string failure = describeCurrentFailure();
    if (isLockRefusal()) {
      // Another server is taking a job of the workflow: this one is tried next pass.
      tell("held:" + workflow.name + "/" + name, "Information: job " + name + " of " + workflow.name +
                                                     " is not taken now (" + failure + "); it is tried again.");
    } else {
      pauseAfterFailure(key);
      tell(key, std::string("Job ") + name + " of " + workflow.name + " cannot be taken: " + failure +
                    "; it is tried again.");
    }
    return std::nullopt;
  }
  try {
    Document doc{log_.submit(name, filedUnder, options_.creator), name, filedUnder, docstatus::Pending, "", false,
                 drop};
    resume(key);
    return doc;
  } catch (...) {
    // A write reported refused may yet be in the log; its row holds the name
    // (the queue row keeps any other server from it), so a pending row of this
    // machine is this job's, and it goes on as logged.
    const std::string failure = describeCurrentFailure();
    const bool refused = isLockRefusal();
    std::optional<uint32_t> written;
    try {
      written = log_.pendingRowOf(name, filedUnder);
    } catch (...) {
      // The log cannot be read now either: taken as not written.
    }
    if (written) {
      resume(key);
      return Document{*written, name, filedUnder, docstatus::Pending, "", false, drop};
    }
    // Not logged, so no pass would find it: the job goes back to be taken again
    // (after a pause, unless another writer held the log for a moment).
    if (!refused) pauseAfterFailure(key);
    tell(key, std::string("Document ") + name + " of " + filedUnder + " cannot be logged: " + failure +
                  "; it goes back to " + drop.folder + " and is tried again.");
    putBack(docFolder, drop.folder);
    dequeue(filedUnder, name);
    return std::nullopt;
  }
}

bool HubServer::step(Document& doc) {
  const Outcome& outcome = outcomeOf(doc.name);
  try {
    if (!isInProgress(doc.status, outcome)) return true;
    if (doc.status == docstatus::Pending) {
      // False: a client deleted the document meanwhile, and with it its row.
      if (!log_.setStatus(doc.row, doc.name, docstatus::Active)) return true;
      doc.status = docstatus::Active;
      return false;
    }
    if (doc.status == docstatus::Active) return end(doc, outcome);
    finishOrDefer(doc, outcome);
    return true;
  } catch (...) {
    const std::string failure = describeCurrentFailure();
    if (isPassingFailure()) {
      // Another writer held a log beyond the lock bound, or the machine kept it
      // from being written: the document stays as its rows say, and a later pass
      // moves it on.
      const std::string key = "step:" + doc.workflow + "/" + doc.name;
      tell(key, "Document " + doc.name + " of " + doc.workflow + " is not moved on now: " + failure +
                    "; it is moved on in a later pass.");
      if (!isLockRefusal()) pauseAfterFailure(key);  // a lock goes in a moment
      clearRestartMark(doc);  // it did not stop the server
      doc.deferred = true;
      return true;
    }
    // The server could not keep the document's tables, or failed itself: the
    // document stays hung, with its files in its folder, until a client deletes
    // it; the server goes on with the next.
    say(std::string("Document ") + doc.name + " of " + doc.workflow + ": " + failure);
    try {
      const uint32_t event = log_.event(doc.name, doc.workflow, eventtype::Error, failure);
      log_.markHung(doc.row, doc.name, joinErrorList({event}));
    } catch (...) {
      // The log itself cannot be written; the row stays as it was.
    }
    return true;
  }
}

bool HubServer::end(Document& doc, const Outcome& outcome) {
  std::vector<uint32_t> errors;
  auto error = [&](const std::string& message) {
    say(std::string("Document ") + doc.name + " of " + doc.workflow + ": " + message);
    errors.push_back(log_.event(doc.name, doc.workflow, eventtype::Error, message));
  };
  auto givenErrors = [&](const char* standard) {
    if (outcome.errors.empty()) error(standard);
    for (const std::string& message : outcome.errors) error(message);
  };

  switch (outcome.ending) {
    case Ending::Hung:
      givenErrors(kHungMessage);
      log_.markHung(doc.row, doc.name, joinErrorList(errors));
      return true;
    case Ending::Vanishes:
      // The folder first, the queue row last: a restart takes a queued document
      // whose folder holds no drop for one that has left.
      removeDocFolder(doc.workflow, doc.name);
      log_.remove(doc.row, doc.name);
      dequeue(doc.workflow, doc.name);
      return true;
    case Ending::Stays:
      log_.setStatus(doc.row, doc.name, outcome.status);
      return true;
    default:
      break;
  }

  const std::string outputFolder = workflowFolders(paths_, doc.workflow).outputFolder;
  const std::string pdfName = doc.name + kPdfExtension;
  // The output folder is pinned for the whole job: swapped for a link meanwhile,
  // it cannot send the PDF elsewhere.
  // A folder the machine keeps from taking PDFs is not tried again before its pause has passed.
  if (pausing("output:" + outputFolder)) {
    clearRestartMark(doc);
    doc.deferred = true;
    return true;
  }
  std::optional<OutputFolder> out;
  std::string unusable;
  try {
    out.emplace(outputFolder, acceptedLinks_.count(outputFolder) ? std::optional(acceptedLinks_.at(outputFolder))
                                                                  : std::nullopt);
  } catch (const OutputBlocked& e) {
    return waitForOutput(doc, outputFolder, describe(e));
  } catch (...) {
    unusable = describeCurrentFailure();
  }
  // The hub is shared: a folder on the document's way may have become a link
  // since the job was taken. Nothing is read through it.
  std::optional<sys::FileIdentity> written;
  if (const std::string link = linkOnTheWay(doc.workflow, doc.name); !link.empty()) {
    error(link);
  } else {
    try {
      written = convert(log_, doc.workflow, takenDrop(paths_.docFolder(doc.workflow, doc.name), doc.name),
                        {out ? &*out : nullptr, sys::joinPath(outputFolder, pdfName), unusable}, options_.station,
                        options_.onPage, [this] { return stopping(); }, error);
    } catch (const StopRequested&) {
      return leaveForLaterPass(doc);
    } catch (const OutputBlocked& e) {
      return waitForOutput(doc, outputFolder, describe(e));
    }
    if (written) resume("output:" + outputFolder);
  }
  if (outcome.ending == Ending::FinishedWithErrors) givenErrors(kErrorsMessage);

  doc.status = errors.empty() ? docstatus::Finished : docstatus::FinishedWithErrors;
  doc.errors = joinErrorList(errors);
  bool held = true;
  if (options_.stepwise) {
    held = log_.setStatus(doc.row, doc.name, doc.status, doc.errors);
  } else {
    held = finishOrDefer(doc, outcome);
  }
  // The document was deleted at the hub while it was converted: its PDF goes too,
  // while the output is still the file this server wrote (never another's).
  if (!held && written) {
    try {
      if (out->identity(pdfName) == *written) out->remove(pdfName);
    } catch (const rt::Error&) {
      // Gone or replaced meanwhile: not this server's file any more.
    }
  }
  return !options_.stepwise || !held;
}

bool HubServer::leaveForLaterPass(Document& doc) {
  if (options_.stepwise || !doc.origin) {
    // Its state lives in the tables: the next pass, or a stepwise server started
    // again, converts it from the start.
    say("Document " + doc.name + " of " + doc.workflow + " is converted again in a later pass: the server stops.");
    clearRestartMark(doc);  // stopped on request, not killed: its next start does not count this one
    doc.deferred = true;
    return true;
  }
  // A server that is not stepwise marks what it left active hung at its next
  // start, so the job goes back whole to its watched folder (marker last), as if
  // it had never been taken, and its rows go.
  say("Document " + doc.name + " of " + doc.workflow + " goes back to " + doc.origin->folder +
      " for a later pass: the server stops.");
  log_.remove(doc.row, doc.name);
  putBack(paths_.docFolder(doc.workflow, doc.name), doc.origin->folder);
  dequeue(doc.workflow, doc.name);
  doc.deferred = true;
  return true;
}

bool HubServer::pausing(const std::string& key) {
  const auto found = pauses_.find(key);
  if (found == pauses_.end() || sys::clock().tickMs() >= found->second.atMs) return false;
  toldNow_.insert(key);  // what was said of it stays said while it waits
  return true;
}

void HubServer::pauseAfterFailure(const std::string& key) {
  const int64_t now = sys::clock().tickMs();
  Retry& retry = pauses_.try_emplace(key, Retry{now, kFirstRetryMs / 2}).first->second;
  retry.pauseMs = std::min(retry.pauseMs * 2, kLongestRetryMs);
  retry.atMs = now + retry.pauseMs;
}

void HubServer::clearRestartMark(const Document& doc) const {
  const std::string mark = sys::joinPath(paths_.docFolder(doc.workflow, doc.name), kRestartMark);
  try {
    if (sys::pathExists(mark)) sys::deleteFile(mark);
  } catch (const rt::Error&) {
    // Stays: at worst a later start marks the document hung.
  }
}

bool HubServer::waitForOutput(Document& doc, const std::string& folder, const std::string& cause) {
  clearRestartMark(doc);
  pauseAfterFailure("output:" + folder);
  tell("output:" + folder, "The output folder " + folder + " cannot take a PDF now: " + cause +
                               "; its documents wait, nothing of them lost, and are tried again.");
  doc.deferred = true;
  return true;
}

bool HubServer::stopping() const { return stop_ && *stop_ && (*stop_)(); }

bool HubServer::finishOrDefer(Document& doc, const Outcome& outcome) {
  try {
    return moveToFinishedLog(doc, outcome);
  } catch (...) {
    if (!isPassingFailure()) throw;
    // A reader holds a log beyond the lock bound, or the machine keeps it from
    // being written: the document stays ended in the active log, with its status
    // and errors, and a later pass finishes it.
    tell("finish:" + doc.workflow + "/" + doc.name, "Document " + doc.name + " of " + doc.workflow +
                                                      " is not finished yet: " + describeCurrentFailure() +
                                                      "; it is finished in a later pass.");
    log_.setStatus(doc.row, doc.name, doc.status, doc.errors);
    doc.deferred = true;
    return true;
  }
}

bool HubServer::moveToFinishedLog(const Document& doc, const Outcome& outcome) {
  const int32_t status =
      doc.status == docstatus::Finished && outcome.ending == Ending::FinishedWithStatus ? outcome.status : doc.status;
  // The folder goes while the active row still names the document, the queue row
  // last: a server killed on the way finds by them what is left to do.
  const bool held = log_.finish(doc.row, doc.name, status, doc.errors,
                                [&] { removeDocFolder(doc.workflow, doc.name); });
  if (!held) removeDocFolder(doc.workflow, doc.name);
  dequeue(doc.workflow, doc.name);
  return held;
}

void HubServer::run(const std::function<bool()>& stop, int64_t pollMs) {
  std::map<std::string, std::unique_ptr<sys::DirectoryWatch>> watches;
  while (!stop()) {
    runOnce(stop);

    // Watch the folders of the workflows active now; a folder that cannot be
    // watched is still looked at after every poll interval.
    std::map<std::string, std::unique_ptr<sys::DirectoryWatch>> current;
    std::vector<Workflow> workflows;
    try {
      workflows = activeWorkflows(paths_);
    } catch (...) {
      // Being written: the watches stay as they were until the next pass.
      for (auto& [folder, watch] : watches) current[folder] = std::move(watch);
    }
    for (const Workflow& workflow : workflows) {
      auto found = watches.find(workflow.watchedFolder);
      if (found != watches.end()) {
        current[workflow.watchedFolder] = std::move(found->second);
        continue;
      }
      try {
        current[workflow.watchedFolder] = std::make_unique<sys::DirectoryWatch>(workflow.watchedFolder);
      } catch (...) {
      }
    }
    watches = std::move(current);

    // Documents in progress take their next step after a whole interval.
    bool stepping = false;
    try {
      stepping = options_.stepwise && inProgress() > 0;
    } catch (...) {
      // The active log is being written: the next pass reads it again.
    }
    bool changed = false;
    for (int64_t waited = 0; (stepping || !changed) && waited < pollMs && !stop(); waited += kWaitSliceMs) {
      if (watches.empty()) {
        sys::clock().pause(kWaitSliceMs);
        continue;
      }
      for (auto& [folder, watch] : watches) {
        const int64_t timeout = folder == watches.begin()->first ? kWaitSliceMs : 0;
        if (watch->wait(timeout) == sys::WatchResult::Changed) changed = true;
      }
    }
  }
}

}  // namespace folvex::hub

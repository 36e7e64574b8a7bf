#include "Platform/FolvexCapture/HubServer.h"

#include <iostream>
#include <map>
#include <memory>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubQueue.h"
#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/DirectoryWatch.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace folvex::hub {

namespace {

constexpr int64_t kWaitSliceMs = 200;
constexpr const char* kPdfExtension = ".pdf";
constexpr const char* kHungMessage = "The document is hung.";
constexpr const char* kErrorsMessage = "The document finished with errors.";

std::string describe(const rt::Error& e) {
  std::string text = e.description();
  return text.empty() ? "Error " + std::to_string(e.number()) : text;
}

// Removes the files of a folder and the folder; what cannot be removed stays.
void removeFolderOfFiles(const std::string& folder) {
  if (!sys::folderExists(folder)) return;
  try {
    for (const sys::DirEntry& entry : sys::listFolder(folder)) {
      if (!entry.isFolder()) sys::deleteFile(sys::joinPath(folder, entry.name));
    }
    sys::removeFolder(folder);
  } catch (const rt::Error&) {
    // A reader holds a file: the folder stays until the document is deleted at the hub.
  }
}

// Moves the drop's files into the document's folder, so that the next pass does
// not take the job again; later steps find the drop there (takenDrop).
void takeJob(const Drop& drop, const std::string& docFolder) {
  removeFolderOfFiles(docFolder);  // left by an earlier job of the same name
  sys::createFolders(docFolder);
  for (const std::string& file : dropFiles(drop)) sys::moveFile(file, sys::joinPath(docFolder, sys::fileNameOf(file)));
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

// Converts the drop's pages into the PDF `output`; each problem goes to `error`
// and keeps the PDF from being written. True when it was written.
bool convert(SystemLog& log, const std::string& workflow, const Drop& job, const std::string& output,
             const std::function<void(const std::string&)>& error) {
  bool failed = false;
  auto fail = [&](const std::string& message) {
    failed = true;
    error(message);
  };
  JobTicket ticket;
  try {
    ticket = readTicket(job.ticket);
  } catch (const rt::Error& e) {
    fail(describe(e));
  }
  const DropPages pages = sys::folderExists(job.folder) ? dropPages(job) : DropPages{{}, {"The job holds no page image."}};
  for (const std::string& problem : pages.problems) fail(problem);

  PdfWriter pdf;
  pdf.setInfo({ticket.author, ticket.keywords, ticket.title, ticket.subject});
  for (const std::string& file : pages.files) {
    try {
      for (PageImage& page : readPageImages(sys::readFile(file))) pdf.addPage(std::move(page));
    } catch (const rt::Error& e) {
      fail("Image " + sys::fileNameOf(file) + ": " + describe(e));
    }
  }
  if (failed) return false;
  try {
    pdf.write(output);
    log.event(job.document, workflow, eventtype::Result, "Written " + output);
    return true;
  } catch (const rt::Error& e) {
    fail("The PDF " + output + " cannot be written: " + describe(e));
    return false;
  }
}

}  // namespace

struct HubServer::Document {
  uint32_t row = 0;
  std::string name;
  std::string workflow;  // the workflow it is filed under
  int32_t status = docstatus::Pending;
  std::string errors;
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
  sys::writeFile(paths_.stationMark(options_.station), options_.creator + "\r\n");
  if (options_.stepwise) return;  // its documents are in progress by design

  // Documents this machine took on and never ended: their server stopped midway.
  for (const SystemLog::Row& doc : log_.rows()) {
    if (doc.status != docstatus::Pending && doc.status != docstatus::Active) continue;
    const uint32_t error = log_.event(doc.document, doc.workflow, eventtype::Error,
                                      "The server stopped before the document was converted.");
    log_.markHung(doc.row, doc.document, joinErrorList({error}));
  }
}

HubServer::~HubServer() {
  try {
    sys::deleteFile(paths_.stationMark(options_.station));
  } catch (const rt::Error&) {
    // Removed by someone else already.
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

int HubServer::inProgress() const {
  int count = 0;
  for (const SystemLog::Row& row : log_.rows()) {
    if (isInProgress(row.status, outcomeOf(row.document))) ++count;
  }
  return count;
}

int HubServer::runOnce() {
  int ended = 0;
  // Documents taken in an earlier pass first, so that a new drop waits a pass for its next step.
  std::vector<SystemLog::Row> rows;
  try {
    rows = log_.rows();
  } catch (const rt::Error& e) {
    std::cerr << "The active log cannot be read: " << describe(e) << "\n";
  }
  for (const SystemLog::Row& row : rows) {
    if (!isInProgress(row.status, outcomeOf(row.document))) continue;
    Document doc{row.row, row.document, row.workflow, row.status, row.errors};
    if (step(doc)) ++ended;
  }

  for (const Workflow& workflow : activeWorkflows(paths_)) {
    std::vector<Drop> drops;
    try {
      drops = completeDrops(workflow.watchedFolder);
    } catch (const rt::Error& e) {
      std::cerr << "Watched folder of " << workflow.name << ": " << describe(e) << "\n";
      continue;
    }
    for (const Drop& drop : drops) {
      std::optional<Document> doc = take(workflow, drop);
      if (!doc) continue;
      if (options_.stepwise) continue;
      while (!step(*doc)) {
      }
      ++ended;
    }
  }
  return ended;
}

std::optional<HubServer::Document> HubServer::take(const Workflow& workflow, const Drop& drop) {
  const std::string& name = drop.document;
  const Outcome& outcome = outcomeOf(name);
  const std::string filedUnder = outcome.workflow.empty() ? workflow.name : outcome.workflow;
  try {
    if (filedUnder != workflow.name && !sys::fileExists(paths_.queueTable(filedUnder))) {
      createWorkflow(paths_, {filedUnder, "", workflow.outputFolder}, options_.creator);
    }
    const std::string docFolder = paths_.docFolder(filedUnder, name);
    // Entered in the workflow's tables first: while another writer holds its
    // Submission lock file the drop stays where it is, and the next pass tries again.
    enqueueDocument(paths_, {filedUnder, name, sys::fileNameOf(drop.ticket), workflow.watchedFolder, docFolder,
                             machine_, options_.station});
    try {
      takeJob(drop, docFolder);
    } catch (const rt::Error&) {
      dequeueDocument(paths_, filedUnder, name);
      throw;
    }
  } catch (const rt::Error& e) {
    std::cerr << "Job " << name << " of " << workflow.name << " cannot be taken: " << describe(e) << "\n";
    return std::nullopt;
  }
  try {
    return Document{log_.submit(name, filedUnder, options_.creator), name, filedUnder, docstatus::Pending, ""};
  } catch (const rt::Error& e) {
    std::cerr << "Document " << name << " of " << filedUnder << " cannot be logged: " << describe(e) << "\n";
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
    moveToFinishedLog(doc, outcome);
    return true;
  } catch (const rt::Error& e) {
    // The server could not keep the document's tables: it stays hung, with its
    // files in its folder, until a client deletes it.
    std::cerr << "Document " << doc.name << " of " << doc.workflow << ": " << describe(e) << "\n";
    try {
      const uint32_t event = log_.event(doc.name, doc.workflow, eventtype::Error, describe(e));
      log_.markHung(doc.row, doc.name, joinErrorList({event}));
    } catch (const rt::Error&) {
      // The log itself cannot be written; the row stays as it was.
    }
    return true;
  }
}

bool HubServer::end(Document& doc, const Outcome& outcome) {
  std::vector<uint32_t> errors;
  auto error = [&](const std::string& message) {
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
      log_.remove(doc.row, doc.name);
      dequeueDocument(paths_, doc.workflow, doc.name);
      removeFolderOfFiles(paths_.docFolder(doc.workflow, doc.name));
      return true;
    case Ending::Stays:
      log_.setStatus(doc.row, doc.name, outcome.status);
      return true;
    default:
      break;
  }

  const std::string output = sys::joinPath(workflowFolders(paths_, doc.workflow).outputFolder, doc.name + kPdfExtension);
  const bool written = convert(log_, doc.workflow, takenDrop(paths_.docFolder(doc.workflow, doc.name), doc.name), output, error);
  if (outcome.ending == Ending::FinishedWithErrors) givenErrors(kErrorsMessage);

  doc.status = errors.empty() ? docstatus::Finished : docstatus::FinishedWithErrors;
  doc.errors = joinErrorList(errors);
  const bool held = options_.stepwise ? log_.setStatus(doc.row, doc.name, doc.status, doc.errors)
                                      : moveToFinishedLog(doc, outcome);
  // The document was deleted at the hub while it was converted: its PDF goes too.
  if (!held && written) sys::deleteFile(output);
  return !options_.stepwise || !held;
}

bool HubServer::moveToFinishedLog(const Document& doc, const Outcome& outcome) {
  const int32_t status =
      doc.status == docstatus::Finished && outcome.ending == Ending::FinishedWithStatus ? outcome.status : doc.status;
  const bool held = log_.finish(doc.row, doc.name, status, doc.errors);
  dequeueDocument(paths_, doc.workflow, doc.name);
  removeFolderOfFiles(paths_.docFolder(doc.workflow, doc.name));
  return held;
}

void HubServer::run(const std::function<bool()>& stop, int64_t pollMs) {
  std::map<std::string, std::unique_ptr<sys::DirectoryWatch>> watches;
  while (!stop()) {
    runOnce();

    // Watch the folders of the workflows active now; a folder that cannot be
    // watched is still looked at after every poll interval.
    std::map<std::string, std::unique_ptr<sys::DirectoryWatch>> current;
    for (const Workflow& workflow : activeWorkflows(paths_)) {
      auto found = watches.find(workflow.watchedFolder);
      if (found != watches.end()) {
        current[workflow.watchedFolder] = std::move(found->second);
        continue;
      }
      try {
        current[workflow.watchedFolder] = std::make_unique<sys::DirectoryWatch>(workflow.watchedFolder);
      } catch (const rt::Error&) {
      }
    }
    watches = std::move(current);

    // Documents in progress take their next step after a whole interval.
    bool stepping = false;
    try {
      stepping = options_.stepwise && inProgress() > 0;
    } catch (const rt::Error&) {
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

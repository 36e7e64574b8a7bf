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
// not take the job again. Returns the drop as it lies there.
Drop takeJob(const Drop& drop, const std::string& docFolder) {
  removeFolderOfFiles(docFolder);  // left by an earlier job of the same name
  sys::createFolders(docFolder);
  Drop taken = drop;
  taken.folder = docFolder;
  for (const std::string& file : dropFiles(drop)) {
    const std::string target = sys::joinPath(docFolder, sys::fileNameOf(file));
    sys::moveFile(file, target);
    if (file == drop.ticket) taken.ticket = target;
    if (file == drop.marker) taken.marker = target;
  }
  if (taken.ticket == drop.ticket) taken.ticket = sys::joinPath(docFolder, sys::fileNameOf(drop.ticket));
  return taken;
}

}  // namespace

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

  // Documents this machine took on and never ended: their server stopped midway.
  for (const SystemLog::Unfinished& doc : log_.unfinished()) {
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

int HubServer::runOnce() {
  int ended = 0;
  for (const Workflow& workflow : activeWorkflows(paths_)) {
    std::vector<Drop> drops;
    try {
      drops = completeDrops(workflow.watchedFolder);
    } catch (const rt::Error& e) {
      std::cerr << "Watched folder of " << workflow.name << ": " << describe(e) << "\n";
      continue;
    }
    for (const Drop& drop : drops) {
      if (process(workflow, drop)) ++ended;
    }
  }
  return ended;
}

bool HubServer::process(const Workflow& workflow, const Drop& drop) {
  const std::string& doc = drop.document;
  const std::string docFolder = paths_.docFolder(workflow.name, doc);
  Drop job;
  try {
    // Entered in the workflow's tables first: while another writer holds its
    // Submission lock file the drop stays where it is, and the next pass tries again.
    enqueueDocument(paths_, {workflow.name, doc, sys::fileNameOf(drop.ticket), workflow.watchedFolder, docFolder,
                             machine_, options_.station});
    try {
      job = takeJob(drop, docFolder);
    } catch (const rt::Error&) {
      dequeueDocument(paths_, workflow.name, doc);
      throw;
    }
  } catch (const rt::Error& e) {
    std::cerr << "Job " << doc << " of " << workflow.name << " cannot be taken: " << describe(e) << "\n";
    return false;
  }

  uint32_t row = 0;
  try {
    row = log_.submit(doc, workflow.name, options_.creator);
    log_.setStatus(row, doc, docstatus::Active);

    std::vector<uint32_t> errors;
    auto error = [&](const std::string& message) {
      errors.push_back(log_.event(doc, workflow.name, eventtype::Error, message));
    };

    JobTicket ticket;
    try {
      ticket = readTicket(job.ticket);
    } catch (const rt::Error& e) {
      error(describe(e));
    }
    const DropPages pages = dropPages(job);
    for (const std::string& problem : pages.problems) error(problem);

    PdfWriter pdf;
    pdf.setInfo({ticket.author, ticket.keywords, ticket.title, ticket.subject});
    for (const std::string& file : pages.files) {
      try {
        for (PageImage& page : readPageImages(sys::readFile(file))) pdf.addPage(std::move(page));
      } catch (const rt::Error& e) {
        error("Image " + sys::fileNameOf(file) + ": " + describe(e));
      }
    }

    const std::string output = sys::joinPath(workflow.outputFolder, doc + kPdfExtension);
    bool written = false;
    if (errors.empty()) {
      try {
        pdf.write(output);
        written = true;
        log_.event(doc, workflow.name, eventtype::Result, "Written " + output);
      } catch (const rt::Error& e) {
        error("The PDF " + output + " cannot be written: " + describe(e));
      }
    }

    const int32_t status = errors.empty() ? docstatus::Finished : docstatus::FinishedWithErrors;
    if (!log_.finish(row, doc, status, joinErrorList(errors)) && written) {
      // The document was deleted at the hub while it was converted: its PDF goes too.
      sys::deleteFile(output);
    }
    dequeueDocument(paths_, workflow.name, doc);
    removeFolderOfFiles(docFolder);
    return true;
  } catch (const rt::Error& e) {
    // The server could not keep the document's tables: it stays hung, with its
    // files in its folder, until a client deletes it.
    std::cerr << "Document " << doc << " of " << workflow.name << ": " << describe(e) << "\n";
    if (row == 0) return false;
    try {
      const uint32_t event = log_.event(doc, workflow.name, eventtype::Error, describe(e));
      log_.markHung(row, doc, joinErrorList({event}));
    } catch (const rt::Error&) {
      // The log itself cannot be written; the row stays as it was.
    }
    return true;
  }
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

    bool changed = false;
    for (int64_t waited = 0; !changed && waited < pollMs && !stop(); waited += kWaitSliceMs) {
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

/*
 * Lays out a hub on disk and decides which of its workflows take jobs. The create functions add
 * what is absent, so they can be repeated on a hub in use, while writeState is the one path by
 * which createWorkflow and setPipeStatus change a workflow's state record, under its state lock
 * file. activeWorkflows reads that record back without taking the lock and adds the folders that
 * workflowFolders finds in the settings. A new workflow is listed only once its queue table exists
 * and its state record is written, so createWorkflow has to write the state last.
 */
#include "Platform/FolvexCapture/HubSetup.h"

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/Profile.h"

namespace folvex::hub {

namespace {

double nowDate() { return sys::toDate(sys::clock().now()).days; }

// Creates a table with its tags unless one of that name exists.
void createTable(const std::string& path, const std::vector<xb::FieldDef>& fields,
                 const std::vector<xb::TagDef>& tags = {}) {
  // An existing table stays as it is: neither its fields nor its tags are compared with those
  // asked for.
  if (sys::fileExists(path)) return;
  std::unique_ptr<xb::Table> table = xb::Table::create(path, fields);
  for (const xb::TagDef& tag : tags) table->createTag(tag);
  table->close();
}


void writeState(const HubPaths& hub, const std::string& wf, int32_t pipeStatus, const std::string* creator) {
  HeldLockFile lock(hub.stateLock(wf));
  std::unique_ptr<xb::Table> table = xb::Table::open(hub.stateTable(wf));
  const std::vector<int> f = bindFields(*table, stateFields());
  // The state lives in record 1. A table fresh from createTable has no record, so the first write
  // appends it and sets the creation date and layout version; later writes leave both alone.
  if (!table->go(1)) {
    table->append();
    table->setNumber(f[S_Created], nowDate());
    table->setNumber(f[S_Version], kLayoutVersion);
  }
  // Null, as passed by setPipeStatus, keeps the creator already recorded.
  if (creator) table->setText(f[S_Creator], *creator);
  table->setNumber(f[S_PipeStatus], pipeStatus);
  table->setNumber(f[S_ChangedBy], nowDate());
  table->flush();
  table->close();
}

}  // namespace

void createHubTree(const HubPaths& hub) {
  for (const std::string& folder : {hub.workflows(), hub.systemLog(), hub.configs(), hub.dictionaries()}) {
    sys::createFolders(folder);
  }
  createTable(hub.activeDoc(), docLogFields(), activeDocTags());
  createTable(hub.finishedDoc(), docLogFields(), finishedDocTags());
  createTable(hub.docEvent(), eventLogFields(), eventLogTags());
}

void createStationTable(const HubPaths& hub, const std::string& station) {
  createTable(hub.stationTable(station), eventLogFields(), eventLogTags());
}

void createWorkflow(const HubPaths& hub, const WorkflowSetup& setup, const std::string& creator) {
  const std::string& wf = setup.name;
  sys::createFolders(sys::joinPath(hub.workflowFolder(wf), kDocsFolder));
  // An empty folder writes nothing, so a repeated call for an existing workflow keeps the folder
  // set earlier.
  if (!setup.watchedFolder.empty() &&
      !sys::writeProfileString(std::string(kFoldersSection), std::string(kWatchedKey), setup.watchedFolder,
                               hub.workflowSettings(wf))) {
    rt::raise(rt::err::InvalidCall, "", "The watched folder cannot be written to the workflow's settings");
  }
  if (!setup.outputFolder.empty() &&
      !sys::writeProfileString(std::string(kFoldersSection), std::string(kOutputKey), setup.outputFolder,
                               hub.workflowSettings(wf))) {
    rt::raise(rt::err::InvalidCall, "", "The output folder cannot be written to the workflow's settings");
  }
  // Read after both settings are written, so the folders created here are the ones activeWorkflows
  // will report.
  const Workflow folders = workflowFolders(hub, wf);
  sys::createFolders(folders.watchedFolder);
  sys::createFolders(folders.outputFolder);
  {
    HeldLockFile submissions(hub.submissionLock(wf));
    createTable(hub.queueTable(wf), queueFields(), queueTags());
    createTable(hub.docInfoTable(wf), docInfoFields());
  }
  {
    // This block has to end before writeState, which takes the same lock file itself.
    HeldLockFile lock(hub.stateLock(wf));
    createTable(hub.stateTable(wf), stateFields());
  }
  writeState(hub, wf, setup.pipeStatus, &creator);
}

void setPipeStatus(const HubPaths& hub, const std::string& workflow, int32_t pipeStatus) {
  // Checked before the name becomes part of any path.
  requirePlainName(workflow, "Workflow");
  if (!sys::fileExists(hub.stateTable(workflow))) rt::raise(rt::err::FileNotFound, "", hub.stateTable(workflow));
  writeState(hub, workflow, pipeStatus, nullptr);
}

Workflow workflowFolders(const HubPaths& hub, const std::string& workflow) {
  const std::string folder = hub.workflowFolder(workflow);
  return Workflow{workflow, workflowFolderSetting(folder, kWatchedKey), workflowFolderSetting(folder, kOutputKey)};
}

std::vector<Workflow> activeWorkflows(const HubPaths& hub, std::vector<std::string>* passedOver) {
  std::vector<Workflow> active;
  for (const sys::DirEntry& entry : sys::listFolder(hub.workflows(), std::string("*") + std::string(kStateSuffix))) {
    // A file named by the suffix alone would give an empty workflow name.
    if (entry.isFolder() || entry.name.size() <= kStateSuffix.size()) continue;
    const std::string wf = entry.name.substr(0, entry.name.size() - kStateSuffix.size());
    if (!sys::isPlainName(wf) || !sys::fileExists(hub.queueTable(wf))) continue;
    try {
      std::unique_ptr<xb::Table> table = xb::Table::open(sys::joinPath(hub.workflows(), entry.name));
      const std::vector<int> f = bindFields(*table, stateFields());
      if (!table->go(1)) continue;
      if (wholeNumber(*table, f[S_PipeStatus]) != pipe::Active || wholeNumber(*table, f[S_Version]) != kLayoutVersion) {
        continue;
      }
    } catch (const rt::Error&) {
      continue;  // being written, or damaged: the next pass looks again
    }
    // Kept apart from the state check above: unreadable settings are reported through passedOver,
    // and the remaining workflows are still listed.
    try {
      active.push_back(workflowFolders(hub, wf));
    } catch (const rt::Error& e) {
      if (passedOver) passedOver->push_back("The workflow " + wf + " is passed over: " + e.description());
    }
  }
  return active;
}

}  // namespace folvex::hub

#include "Notifier/WatchScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "Notifier/EngineContext.h"
#include "Notifier/HubLists.h"
#include "Notifier/HubTree.h"
#include "Notifier/NotifierTypes.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/WorkflowDatabase.h"
#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace notifier {

bool StampList::differs(const std::string& name, sys::WallTime newTime) const {
  for (const FileStamp& stamp : stamps_)
    if (stamp.name == name) return stamp.lastWrite != newTime;
  return newTime != sys::WallTime{};
}

void StampList::record(const std::string& name, sys::WallTime newTime) {
  for (auto it = stamps_.begin(); it != stamps_.end(); ++it) {
    if (it->name == name) {
      stamps_.erase(it);
      break;
    }
  }
  stamps_.push_back(FileStamp{newTime, name});
}

bool StampList::update(const std::string& name, sys::WallTime newTime) {
  const bool changed = differs(name, newTime);
  record(name, newTime);
  return changed;
}

// ---- Workflow scan ----

namespace {

// Open state tables kept between turns at most; beyond, a table is closed after
// each read, so that a hub of many workflows does not hold a descriptor for each.
constexpr size_t kKeptStateTables = 256;

}  // namespace

struct WorkflowScan::StateTable {
  StateTable(std::string workflow, std::string fileName)
      : workflow(std::move(workflow)),
        fileName(std::move(fileName)),
        lockName(rt::lcase(this->workflow + std::string(folvex::hub::kLockExtension))) {}

  std::string workflow;
  std::string fileName;  // as listed
  std::string lockName;  // its lock file's name, in lower case
  sys::FileIdentity identity{};
  xb::Table* table = nullptr;  // open in context_, or none
  bool unread = false;         // changed, and could not be read at the last look
};

struct WorkflowScan::LockFile {
  std::string name;   // as the folder holds it
  std::string lower;  // in lower case
};

namespace {

// The names alone, as the directory gives them (sys::listFolder also reads each
// entry's times and attributes and sorts by folded names, which a turn needs
// only when the set of state tables changed).
template <class LockFile>
void readNames(const std::string& folder, std::vector<std::string>& stateFiles, std::vector<LockFile>& locks) {
  constexpr std::string_view lockExtension = folvex::hub::kLockExtension;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(sys::resolvePath(folder).c_str()), ::closedir);
  if (!dir) rt::raise(rt::err::PathNotFound);
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (workflowOfStateTable(name)) {
      stateFiles.emplace_back(name);
    } else if (name.size() > lockExtension.size() && endsWithNoCase(name, lockExtension)) {
      locks.push_back(LockFile{std::string(name), rt::lcase(name)});
    }
  }
  std::sort(stateFiles.begin(), stateFiles.end());
}

}  // namespace

WorkflowScan::WorkflowScan(std::string hub) : hub_(std::move(hub)), context_(std::make_unique<EngineContext>()) {}

WorkflowScan::~WorkflowScan() = default;

void WorkflowScan::scan(const std::string& folder, StampList& stamps, const sys::FolderChanges& changes,
                        ScanEvents& events) {
  std::vector<size_t> at;
  std::vector<sys::WallTime> times;
  if (changes.all || !listedOnce_ || !changedTables(folder, changes, at, times)) {
    scanAll(folder, stamps, events);
    return;
  }
  for (size_t i = 0; i < at.size(); ++i) report(*tables_[at[i]], times[i], folder, stamps, events);
}

bool WorkflowScan::changedTables(const std::string& folder, const sys::FolderChanges& changes, std::vector<size_t>& at,
                                 std::vector<sys::WallTime>& times) {
  constexpr std::string_view lockExtension = folvex::hub::kLockExtension;
  std::vector<bool> marked(tables_.size());
  for (size_t i = 0; i < tables_.size(); ++i) marked[i] = tables_[i]->unread;
  for (const std::string& name : changes.names) {
    if (workflowOfStateTable(name)) {
      const auto known =
          std::find_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t->fileName == name; });
      if (known == tables_.end()) return false;  // a state table came: the set of tables changed
      marked[static_cast<size_t>(known - tables_.begin())] = true;
    } else if (name.size() > lockExtension.size() && endsWithNoCase(name, lockExtension)) {
      // A lock file taken or given back: the list of lock files follows it (the
      // name is the folder's own, so one look tells whether it is there). A
      // table its writer kept from being read is among the unread ones.
      std::erase_if(locks_, [&](const LockFile& lock) { return lock.name == name; });
      struct stat st {};
      if (::lstat(sys::joinPath(sys::resolvePath(folder), name).c_str(), &st) == 0)
        locks_.push_back(LockFile{name, rt::lcase(name)});
    }
  }
  for (size_t i = 0; i < tables_.size(); ++i) {
    if (!marked[i]) continue;
    try {
      times.push_back(sys::lastWriteTime(sys::joinPath(folder, tables_[i]->fileName)));
    } catch (const rt::Error&) {
      return false;  // gone: the set of tables changed
    }
    at.push_back(i);
  }
  return true;
}

void WorkflowScan::scanAll(const std::string& folder, StampList& stamps, ScanEvents& events) {
  std::vector<std::string> stateFiles;
  locks_.clear();
  readNames(folder, stateFiles, locks_);
  std::vector<sys::WallTime> listedTimes;
  const bool relisted = !listedOnce_ || stateFiles != listed_;
  if (relisted) relist(folder, listedTimes);
  listedOnce_ = true;

  for (size_t i = 0; i < tables_.size(); ++i) {
    StateTable& table = *tables_[i];
    sys::WallTime time;
    if (relisted) {
      time = listedTimes[i];
    } else {
      try {
        time = sys::lastWriteTime(sys::joinPath(folder, table.fileName));
      } catch (const rt::Error&) {
        continue;  // removed since: the next full turn lists the folder again
      }
    }
    report(table, time, folder, stamps, events);
  }
}

void WorkflowScan::report(StateTable& table, sys::WallTime time, const std::string& folder, StampList& stamps,
                          ScanEvents& events) {
  table.unread = false;
  if (!stamps.differs(table.workflow, time)) return;
  WorkflowInfo info;
  if (read(table, folder, info) != result::Success) {
    table.unread = true;  // read again next turn
    return;
  }
  stamps.record(table.workflow, time);
  events.workflowStatusChanged(table.workflow, workflowStatusOf(info.PipeStatus));
}

void WorkflowScan::relist(const std::string& folder, std::vector<sys::WallTime>& times) {
  std::vector<std::unique_ptr<StateTable>> listed;
  listed_.clear();
  for (const sys::DirEntry& entry : sys::listFolder(folder, "*.DBF")) {
    const auto workflow = workflowOfStateTable(entry.name);
    if (!workflow) continue;
    auto known = std::find_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t && t->fileName == entry.name; });
    listed.push_back(known != tables_.end() ? std::move(*known)
                                            : std::make_unique<StateTable>(*workflow, entry.name));
    times.push_back(entry.lastWrite);
    listed_.push_back(entry.name);
  }
  for (const auto& gone : tables_)
    if (gone && gone->table) close(*gone);
  tables_ = std::move(listed);
  std::sort(listed_.begin(), listed_.end());
}

int32_t WorkflowScan::read(StateTable& table, const std::string& folder, WorkflowInfo& info) {
  // A held lock file means the server is writing the state: read it next turn,
  // once the lock file's removal has woken the watch.
  const auto lockBase = hub::stateLockBase(hub_, table.workflow);
  if (!lockBase) return result::WorkflowTableFailed;
  const bool lockFile =
      std::any_of(locks_.begin(), locks_.end(), [&](const LockFile& lock) { return lock.lower == table.lockName; });
  if (lockFile && hub::IsLockFilePresent(*lockBase)) return result::WorkflowTableFailed;
  try {
    const std::string path = sys::joinPath(folder, table.fileName);
    // A file put in the table's place is opened afresh.
    const sys::FileIdentity identity = sys::fileIdentity(path);
    if (table.table && identity != table.identity) close(table);
    if (!table.table) {
      table.table = context_->openWithRetry(path, kWorkflowOpenAttempts, kWorkflowOpenPauseMs);
      if (!table.table) return result::WorkflowTableFailed;
      table.identity = identity;
      ++open_;
    }
    const int32_t r = readStateRow(*table.table, info);
    if (r != result::Success || open_ > kKeptStateTables) close(table);
    return r;
  } catch (const std::exception&) {
    if (table.table) close(table);
    return result::WorkflowTableFailed;
  }
}

void WorkflowScan::close(StateTable& table) {
  context_->close(table.table);
  table.table = nullptr;
  --open_;
}

// ---- Log scan ----

void scanLogs(const std::string& folder, StampList& stamps, ScanEvents& events) {
  for (const sys::DirEntry& entry : sys::listFolder(folder, "*.DBF")) {
    if (!stamps.update(entry.name, entry.lastWrite)) continue;
    const std::string name = rt::lcase(entry.name);
    if (name == "activedoc.dbf")
      events.activeDocLogChanged();
    else if (name == "finisheddoc.dbf")
      events.finishedDocLogChanged();
    else if (name != "docevent.dbf")
      events.stationLogChanged(entry.name);
  }
}

}  // namespace notifier

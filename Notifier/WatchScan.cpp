#include "Notifier/WatchScan.h"

#include <dirent.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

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
  std::string workflow;
  std::string fileName;  // as listed
  sys::FileIdentity identity{};
  xb::Table* table = nullptr;  // open in context_, or none
};

// What a turn sees of the folder without looking at any entry: the state tables'
// file names, sorted, and the lock files' names in lower case.
struct WorkflowScan::Names {
  std::vector<std::string> stateFiles;
  std::unordered_set<std::string> locks;
};

namespace {

// The names alone, as the directory gives them (sys::listFolder also reads each
// entry's times and attributes and sorts by folded names, which a turn needs
// only when the set of state tables changed).
void readNames(const std::string& folder, std::vector<std::string>& stateFiles,
               std::unordered_set<std::string>& locks) {
  constexpr std::string_view lockExtension = folvex::hub::kLockExtension;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(sys::resolvePath(folder).c_str()), ::closedir);
  if (!dir) rt::raise(rt::err::PathNotFound);
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (workflowOfStateTable(name)) {
      stateFiles.emplace_back(name);
    } else if (name.size() > lockExtension.size() && endsWithNoCase(name, lockExtension)) {
      locks.insert(rt::lcase(name));
    }
  }
  std::sort(stateFiles.begin(), stateFiles.end());
}

}  // namespace

WorkflowScan::WorkflowScan(std::string hub) : hub_(std::move(hub)), context_(std::make_unique<EngineContext>()) {}

WorkflowScan::~WorkflowScan() = default;

void WorkflowScan::scan(const std::string& folder, StampList& stamps, ScanEvents& events) {
  Names names;
  readNames(folder, names.stateFiles, names.locks);
  std::vector<sys::WallTime> listedTimes;
  const bool relisted = names.stateFiles != listed_;
  if (relisted) relist(folder, listedTimes);

  for (size_t i = 0; i < tables_.size(); ++i) {
    StateTable& table = *tables_[i];
    sys::WallTime time;
    if (relisted) {
      time = listedTimes[i];
    } else {
      try {
        time = sys::lastWriteTime(sys::joinPath(folder, table.fileName));
      } catch (const rt::Error&) {
        continue;  // removed since: the next turn lists the folder again
      }
    }
    if (!stamps.differs(table.workflow, time)) continue;
    WorkflowInfo info;
    if (read(table, folder, names, info) != result::Success) continue;  // read again next turn
    stamps.record(table.workflow, time);
    events.workflowStatusChanged(table.workflow, workflowStatusOf(info.PipeStatus));
  }
}

void WorkflowScan::relist(const std::string& folder, std::vector<sys::WallTime>& times) {
  std::vector<std::unique_ptr<StateTable>> listed;
  listed_.clear();
  for (const sys::DirEntry& entry : sys::listFolder(folder, "*.DBF")) {
    const auto workflow = workflowOfStateTable(entry.name);
    if (!workflow) continue;
    auto known = std::find_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t && t->fileName == entry.name; });
    listed.push_back(known != tables_.end() ? std::move(*known)
                                            : std::make_unique<StateTable>(StateTable{*workflow, entry.name}));
    times.push_back(entry.lastWrite);
    listed_.push_back(entry.name);
  }
  for (const auto& gone : tables_)
    if (gone && gone->table) close(*gone);
  tables_ = std::move(listed);
  std::sort(listed_.begin(), listed_.end());
}

int32_t WorkflowScan::read(StateTable& table, const std::string& folder, const Names& names, WorkflowInfo& info) {
  // A held lock file means the server is writing the state: read it next turn,
  // once the lock file's removal has woken the watch.
  const auto lockBase = hub::stateLockBase(hub_, table.workflow);
  if (!lockBase) return result::WorkflowTableFailed;
  const std::string lockName = rt::lcase(table.workflow + std::string(folvex::hub::kLockExtension));
  if (names.locks.count(lockName) && hub::IsLockFilePresent(*lockBase)) return result::WorkflowTableFailed;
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

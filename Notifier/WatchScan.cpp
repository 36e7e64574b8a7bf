#include "Notifier/WatchScan.h"

#include "Notifier/HubLists.h"
#include "Notifier/NotifierTypes.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/WorkflowDatabase.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"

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

void scanWorkflows(const std::string& folder, const std::string& hub, StampList& stamps, ScanEvents& events) {
  for (const sys::DirEntry& entry : sys::listFolder(folder, "*.DBF")) {
    const auto workflow = workflowOfStateTable(entry.name);
    if (!workflow || !stamps.differs(*workflow, entry.lastWrite)) continue;
    WorkflowInfo info;
    WorkflowDatabase database(*workflow, hub);
    if (database.ReadWorkflowRecord(info) != result::Success) continue;  // read again next turn
    stamps.record(*workflow, entry.lastWrite);
    events.workflowStatusChanged(*workflow, workflowStatusOf(info.PipeStatus));
  }
}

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

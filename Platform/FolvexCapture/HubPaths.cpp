#include "Platform/FolvexCapture/HubPaths.h"

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Path.h"

namespace folvex::hub {

void requirePlainName(std::string_view name, std::string_view what) {
  if (!sys::isPlainName(name)) {
    rt::raise(rt::err::InvalidCall, "", std::string(what) + " \"" + std::string(name) + "\" is not a plain name");
  }
}

namespace {
std::string join(std::string_view a, std::string_view b) { return sys::joinPath(a, b); }
std::string plain(std::string_view name, std::string_view what) {
  requirePlainName(name, what);
  return std::string(name);
}
}  // namespace

std::string HubPaths::workflows() const { return join(hub_, kWorkflowsFolder); }
std::string HubPaths::systemLog() const { return join(hub_, kSystemLogFolder); }
std::string HubPaths::configs() const { return join(hub_, kConfigsFolder); }
std::string HubPaths::dictionaries() const { return join(hub_, kDictionariesFolder); }

std::string HubPaths::stateTable(std::string_view wf) const {
  return join(workflows(), plain(wf, "Workflow") + std::string(kStateSuffix));
}
std::string HubPaths::stateLock(std::string_view wf) const {
  return join(workflows(), plain(wf, "Workflow") + std::string(kLockExtension));
}
std::string HubPaths::workflowFolder(std::string_view wf) const { return join(workflows(), plain(wf, "Workflow")); }
std::string HubPaths::queueTable(std::string_view wf) const {
  return join(workflowFolder(wf), std::string(wf) + std::string(kTableExtension));
}
std::string HubPaths::docInfoTable(std::string_view wf) const { return join(workflowFolder(wf), kDocInfoTable); }
std::string HubPaths::submissionLock(std::string_view wf) const {
  return join(workflowFolder(wf), std::string(kSubmissionLockBase) + std::string(kLockExtension));
}
std::string HubPaths::workflowSettings(std::string_view wf) const { return join(workflowFolder(wf), kWorkflowSettingsFile); }
std::string HubPaths::docFolder(std::string_view wf, std::string_view document) const {
  return join(join(workflowFolder(wf), kDocsFolder), plain(document, "Document"));
}

std::string HubPaths::activeDoc() const { return join(systemLog(), kActiveDocTable); }
std::string HubPaths::finishedDoc() const { return join(systemLog(), kFinishedDocTable); }
std::string HubPaths::docEvent() const { return join(systemLog(), kDocEventTable); }
std::string HubPaths::stationTable(std::string_view station) const {
  return join(systemLog(), plain(station, "Station") + std::string(kTableExtension));
}
std::string HubPaths::stationMark(std::string_view station) const {
  return join(configs(), plain(station, "Station") + std::string(kStationExtension));
}

HeldLockFile::HeldLockFile(const std::string& path, int64_t waitMs) {
  constexpr int64_t kSliceMs = 10;
  for (int64_t waited = 0;; waited += kSliceMs) {
    try {
      file_ = std::make_unique<sys::LockedFile>(path);
      return;
    } catch (const rt::Error& e) {
      if (e.number() != rt::err::PermissionDenied) throw;
      // Said as what it is: no permission is missing, another writer holds the lock.
      if (waited >= waitMs) rt::raise(e.number(), "", path + " is held by another server or client of the hub");
    }
    sys::clock().pause(kSliceMs);
  }
}

HeldLockFile::~HeldLockFile() {
  // Removed before it is released: a writer waiting for it then finds its lock on a
  // file gone from the path and opens the path afresh (two writers never both hold
  // "the" lock file).
  file_->remove();
  file_.reset();
}

}  // namespace folvex::hub

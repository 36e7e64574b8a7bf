#include "Notifier/HubCheck.h"

#include "Notifier/HubTree.h"
#include "Notifier/ResultCodes.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace notifier {
namespace {

// Creates, writes and deletes <computer>.TST in the hub: a hub the server can
// use must take a new file. The name is this computer's, so that clients on
// several computers test the same hub without meeting each other's file.
bool writeTestSucceeds(const std::string& hub) {
  const std::string testFile = hub::below(hub, sys::computerName() + ".TST");
  try {
    sys::deleteFile(testFile);
  } catch (const rt::Error&) {
    // None left from an earlier test.
  }
  bool written = true;
  try {
    // Through to the disk, close checked: a share that is full or over its quota
    // may accept the write and refuse the data only when it is written back.
    sys::writeFileThrough(testFile, kWriteTestText);
  } catch (const rt::Error&) {
    written = false;
  }
  try {
    sys::deleteFile(testFile);
  } catch (const rt::Error&) {
    // Not created, or refused: the result above already says what matters.
  }
  return written;
}

}  // namespace

int32_t ValidateHub(const std::string& hub, bool writeTest) {
  if (hub.empty()) return result::HubPathEmpty;
  const std::string tested = sys::isNetworkPath(hub) ? hub::workflowsFolder(hub) : hub;
  if (!sys::folderExists(tested)) return result::WrongVersion;
  if (!writeTest) return result::Success;
  return writeTestSucceeds(hub) ? result::Success : result::WrongVersion;
}

int32_t CheckWorkflow(const std::string& hub, const std::string& workflow) {
  const int32_t hubCheck = ValidateHub(hub, false);
  if (hubCheck != result::Success) return hubCheck;
  const auto queue = hub::queueTablePath(hub, workflow);
  if (!queue || !sys::pathExists(*queue)) return result::NoSuchWorkflow;
  return result::Success;
}

}  // namespace notifier

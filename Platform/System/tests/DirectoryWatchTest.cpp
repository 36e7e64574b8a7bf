#include "Platform/System/DirectoryWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace sys {

namespace {
class DirectoryWatchTest : public ::testing::Test {
 protected:
  test::ScratchFolder scratch{"watch"};
  std::string dir = scratch.path;
};
}  // namespace

TEST_F(DirectoryWatchTest, AWriteInTheFolderEndsTheWait) {
  createFolder(joinPath(dir, "sub"));
  DirectoryWatch watch(dir);
  writeFile(joinPath(dir, "A_STATE.DBF"), "x");
  EXPECT_EQ(watch.wait(-1), WatchResult::Changed);
  // The write is several notifications (a temporary file, then its rename), which
  // the watch may take in more than one go: let the last of them arrive.
  for (int i = 0; i < 100 && watch.wait(50) == WatchResult::Changed; ++i) {
  }

  // Nothing changed since: the wait runs out, on the virtual clock without real time.
  auto virt = std::make_shared<VirtualClock>();
  virt->setAutoAdvance(true);
  ScopedClock scoped(virt);
  EXPECT_EQ(watch.wait(10000), WatchResult::TimedOut);
  EXPECT_EQ(virt->tickMs(), 10000);
}

TEST_F(DirectoryWatchTest, AStopRequestEndsAWaitWithoutTimeout) {
  auto virt = std::make_shared<VirtualClock>();  // never advanced
  ScopedClock scoped(virt);
  DirectoryWatch watch(dir);
  std::thread stopper([&] {
    while (virt->waiting() == 0) std::this_thread::yield();
    watch.requestStop();
  });
  EXPECT_EQ(watch.wait(10000), WatchResult::Stopped);
  stopper.join();
  EXPECT_TRUE(watch.stopRequested());
}

TEST_F(DirectoryWatchTest, AMissingFolderCannotBeWatched) {
  try {
    DirectoryWatch watch(joinPath(dir, "missing"));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::PathNotFound);
  }
}

}  // namespace sys

#include "Platform/System/DirectoryWatch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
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

// A server watches a folder for each workflow, and a user's inotify instances
// are few: every watch of the process shares one instance, given back with the
// last watch, and a change still ends only the waits on its own folder.
TEST_F(DirectoryWatchTest, AllWatchesShareOneInotifyInstanceAndEachHearsItsOwnFolder) {
  std::vector<std::string> folders;
  for (int i = 0; i < 140; ++i) {
    folders.push_back(joinPath(dir, "WF" + std::to_string(i)));
    createFolder(folders.back());
  }
  const int before = test::inotifyInstances();
  std::vector<std::unique_ptr<DirectoryWatch>> watches;
  for (const std::string& folder : folders) watches.push_back(std::make_unique<DirectoryWatch>(folder));
  auto twin = std::make_unique<DirectoryWatch>(folders[17]);
  EXPECT_EQ(test::inotifyInstances(), before + 1);

  // Bounded waits on the real clock: the change ends them at once.
  writeFile(joinPath(folders[17], "A_STATE.DBF"), "x");
  EXPECT_EQ(watches[17]->wait(20000), WatchResult::Changed);
  EXPECT_EQ(twin->wait(20000), WatchResult::Changed);
  for (int i : {0, 16, 18, 139}) EXPECT_EQ(watches[i]->wait(0), WatchResult::TimedOut) << i;

  // The twin's end leaves the folder watched for the other.
  twin.reset();
  for (int i = 0; i < 100 && watches[17]->wait(50) == WatchResult::Changed; ++i) {
  }
  writeFile(joinPath(folders[17], "B_STATE.DBF"), "x");
  EXPECT_EQ(watches[17]->wait(20000), WatchResult::Changed);

  watches.clear();
  EXPECT_EQ(test::inotifyInstances(), before);
}

// Besides ending a wait, a watch names the entries that changed, so that its
// caller can look at those alone; where the notifications cannot say (the first
// take, the folder itself changed, more names than it keeps) it says that all
// may have changed.
TEST_F(DirectoryWatchTest, AWatchNamesTheChangedEntriesOrSaysThatAllMayHaveChanged) {
  DirectoryWatch watch(dir);
  EXPECT_TRUE(watch.takeChanges().all);
  auto settle = [&] {
    for (int i = 0; i < 100 && watch.wait(50) == WatchResult::Changed; ++i) {
    }
  };

  writeFile(joinPath(dir, "A_STATE.DBF"), "x");
  writeFile(joinPath(dir, "B.LCK"), "x");
  ASSERT_EQ(watch.wait(20000), WatchResult::Changed);
  settle();
  FolderChanges changes = watch.takeChanges();
  EXPECT_FALSE(changes.all);
  for (const char* name : {"A_STATE.DBF", "B.LCK"})
    EXPECT_EQ(std::count(changes.names.begin(), changes.names.end(), name), 1) << name;
  changes = watch.takeChanges();
  EXPECT_FALSE(changes.all);
  EXPECT_TRUE(changes.names.empty());

  // The folder itself: its own attributes changed.
  ASSERT_EQ(::chmod(dir.c_str(), 0750), 0);
  ASSERT_EQ(watch.wait(20000), WatchResult::Changed);
  settle();
  EXPECT_TRUE(watch.takeChanges().all);
  EXPECT_FALSE(watch.takeChanges().all);

  // More names than a watch keeps.
  for (size_t i = 0; i <= kKeptChangedNames; ++i) {
    const int fd = ::open(joinPath(dir, "F" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  ASSERT_EQ(watch.wait(20000), WatchResult::Changed);
  settle();
  changes = watch.takeChanges();
  EXPECT_TRUE(changes.all);
  EXPECT_TRUE(changes.names.empty());
}

// A watch the kernel refuses still serves its caller: each wait runs out on the
// clock, a wait without limit after 10 seconds, so that the caller reads the
// folder at its interval; a stop still ends a wait at once.
TEST_F(DirectoryWatchTest, ARefusedWatchRunsOutEachWaitOnTheClock) {
  ScopedFault refused(Fault::RefuseWatch, dir);
  auto virt = std::make_shared<VirtualClock>();
  virt->setAutoAdvance(true);
  ScopedClock scoped(virt);
  const int before = test::inotifyInstances();
  DirectoryWatch watch(dir);
  EXPECT_EQ(test::inotifyInstances(), before);
  writeFile(joinPath(dir, "A_STATE.DBF"), "x");
  EXPECT_EQ(watch.wait(2500), WatchResult::TimedOut);
  EXPECT_EQ(virt->tickMs(), 2500);
  EXPECT_TRUE(watch.takeChanges().all);  // it cannot name anything
  EXPECT_TRUE(watch.takeChanges().all);
  EXPECT_EQ(watch.wait(-1), WatchResult::TimedOut);
  EXPECT_EQ(virt->tickMs(), 12500);
  watch.requestStop();
  EXPECT_EQ(watch.wait(10000), WatchResult::Stopped);
  EXPECT_EQ(virt->tickMs(), 12500);
}

// The kernel's own refusal: a child, as a user of its own (so that no other
// program loses anything), takes every inotify instance that user may hold and
// then watches folders. The watches are made all the same, their waits run out,
// and the process says once why it reads folders at intervals.
TEST(DirectoryWatchBudgetTest, WithTheUsersInotifyInstancesUsedUpWatchesRunOutTheirWaitsAndSaySoOnce) {
  if (::getuid() != 0) GTEST_SKIP() << "takes a user of its own, which needs root";
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const int answer = test::runAsUnprivilegedUser([&] {
    ::dup2(output[1], STDERR_FILENO);
    for (int i = 0; i < 1000000 && ::inotify_init1(IN_CLOEXEC) >= 0; ++i) {
    }
    if (errno != EMFILE) return false;
    auto virt = std::make_shared<VirtualClock>();
    virt->setAutoAdvance(true);
    ScopedClock scoped(virt);
    DirectoryWatch first("/");
    DirectoryWatch second("/");
    return first.wait(10000) == WatchResult::TimedOut && second.wait(10000) == WatchResult::TimedOut &&
           virt->tickMs() == 20000;
  });
  ::close(output[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  ::close(output[0]);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(said,
            "Folder changes cannot be watched: the user's inotify instances (fs.inotify.max_user_instances) or the "
            "program's open files are used up; folders are read again at intervals instead.\n");
}

}  // namespace sys

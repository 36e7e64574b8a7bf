/*
 * Starts real programs and checks what the caller gets back: unchanged arguments, exit codes,
 * timeouts, and errors for programs or folders that do not exist. The usual path is start, then
 * wait, then exitCode; a wait that times out leaves the program running, so such a test has to
 * kill it and wait again.
 */
#include "Platform/System/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace sys {

using test::errorOf;

TEST(ProcessTest, ArgumentsReachTheProgramAsTheyStandInItsCurrentFolder) {
  test::ScratchFolder scratch("proc");
  const std::string& dir = scratch.path;
  // No shell: the text that would run a second command is one file name.
  auto p = Process::start({"touch", "a b;touch c", "$(touch d)"}, ProcessOptions{dir, true});
  EXPECT_TRUE(p->wait());
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_TRUE(fileExists(joinPath(dir, "a b;touch c")));
  EXPECT_TRUE(fileExists(joinPath(dir, "$(touch d)")));
  EXPECT_FALSE(fileExists(joinPath(dir, "c")));
  EXPECT_FALSE(fileExists(joinPath(dir, "d")));
}

TEST(ProcessTest, WaitingRunsTheQueueAndReportsTheExitCode) {
  int ran = 0;
  // The task only runs when something works through the apartment's queue, so a count of 1 after
  // the wait shows that the wait itself did so.
  rt::Apartment::current()->post([&] { ++ran; });
  auto p = Process::start({"sh", "-c", "exit 3"});
  EXPECT_TRUE(p->wait(-1));
  EXPECT_EQ(p->exitCode(), 3);
  EXPECT_EQ(ran, 1);
}

TEST(ProcessTest, ATimedWaitFollowsTheClock) {
  auto virt = std::make_shared<VirtualClock>();
  // Auto-advance moves the virtual clock on without real time passing, so the twenty seconds run
  // out while the real "sleep 30" goes on. The bound of ten real seconds fails if the wait follows
  // the machine's clock instead.
  virt->setAutoAdvance(true);
  ScopedClock scoped(virt);
  auto p = Process::start({"sleep", "30"});
  auto realStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(p->wait(20000));  // twenty seconds of the virtual clock
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(10));
  // -1 stands for a program that has not ended yet.
  EXPECT_EQ(p->exitCode(), -1);
  p->kill();
  EXPECT_TRUE(p->wait());
  // A program ended by a signal reports 128 plus the signal's number, here 137 for SIGKILL.
  EXPECT_EQ(p->exitCode(), 128 + 9);
}

// Programs that run at the same time end in any order, each with its own code,
// while one started before them is still running.
TEST(ProcessTest, ProgramsRunningTogetherEachGetTheirOwnEnd) {
  auto running = Process::start({"sleep", "30"});
  std::vector<std::shared_ptr<Process>> quick;
  for (int code = 0; code < 8; ++code) quick.push_back(Process::start({"sh", "-c", "exit " + std::to_string(code)}));
  // Waiting in the reverse order of starting means that programs may well have ended before their
  // turn comes, so each end must be kept for its own process until it is asked for.
  for (int code = 7; code >= 0; --code) {
    EXPECT_TRUE(quick[static_cast<size_t>(code)]->wait());
    EXPECT_EQ(quick[static_cast<size_t>(code)]->exitCode(), code);
  }
  EXPECT_FALSE(running->finished());
  running->kill();
  EXPECT_TRUE(running->wait());
  EXPECT_EQ(running->exitCode(), 128 + 9);
}

TEST(ProcessTest, MissingProgramsAndFoldersAreReported) {
  // A path and a bare name that has to be searched for give the same error. The missing folder has
  // its own, and an empty list, which names no program, is a wrong call.
  EXPECT_EQ(errorOf([] { Process::start({"/no/such/program"}); }), rt::err::FileNotFound);
  EXPECT_EQ(errorOf([] { Process::start({"no-such-program-anywhere"}); }), rt::err::FileNotFound);
  EXPECT_EQ(errorOf([] { Process::start({"true"}, ProcessOptions{"/no/such/folder", true}); }), rt::err::PathNotFound);
  EXPECT_EQ(errorOf([] { Process::start({}); }), rt::err::InvalidCall);
}

}  // namespace sys

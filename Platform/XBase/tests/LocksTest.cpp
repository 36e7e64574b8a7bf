// Record and table locks between open file descriptions, in one process and in
// two, the bounded retry, and writes under lock enforcement.
#include "Platform/XBase/Locks.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Platform/Runtime/Apartment.h"
#include "Platform/System/Clock.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/XBaseError.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

class LocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TableFixture({{"NAME", 'C', 8}}).row({"a"}).row({"b"}).row({"c"}).tag("NAME", "NAME").write(path_);
  }

  // Opens the table with a policy that tries `attempts` times and counts its pauses.
  std::unique_ptr<Table> openCounting(int attempts, bool enforce = false) {
    OpenOptions o;
    o.lockRetry = RetryPolicy{attempts, [this](int) { ++pauses_; }};
    o.lockEnforce = enforce;
    return Table::open(path_, o);
  }

  test::TempDir dir_;
  std::string path_ = dir_.file("t.dbf");
  int pauses_ = 0;
};

// Whether a request for a lock on the file at `path` waits in the kernel's queue
// (a line "N: -> ..." of /proc/locks for the file's inode).
bool aLockRequestIsQueued(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

// The threads of this process: a wait leaves no helper thread behind.
long threadCount() { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); }

// Moves a virtual clock for a waiter: by `ms` once `ready()` holds or `patience`
// of real time has passed, and by another minute when the waiter has not returned
// 5 s after that, so that a broken waiter fails instead of hanging the test.
class ClockMover {
 public:
  ClockMover(sys::VirtualClock& clock, int64_t ms, std::chrono::milliseconds patience,
             std::function<bool()> ready = [] { return false; })
      : thread_([this, &clock, ms, patience, ready = std::move(ready)] {
          std::unique_lock lock(mutex_);
          const auto giveUp = std::chrono::steady_clock::now() + patience;
          while (!returned_ && !ready() && std::chrono::steady_clock::now() < giveUp)
            cv_.wait_for(lock, std::chrono::milliseconds(1));
          if (returned_) return;
          clock.advance(ms);
          if (!cv_.wait_for(lock, std::chrono::seconds(5), [&] { return returned_; })) clock.advance(60000);
        }) {}
  ~ClockMover() {
    returned();
    thread_.join();
  }
  // The waiter has returned.
  void returned() {
    {
      std::lock_guard lock(mutex_);
      returned_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool returned_ = false;
  std::thread thread_;
};

volatile sig_atomic_t applicationSignals = 0;
void applicationHandler(int) { applicationSignals = applicationSignals + 1; }

// Runs `body` in a child process, so that what it does to the process's signals
// stays there; its exit code is the number of failed checks.
int inChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);  // a child that hangs is ended, and counts as failed
    ::_exit(body());
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// An application that handles the signal the engine interrupts its waits with
// keeps its handler and gets no signal from the engine: a refused lock is then
// tried on the clock instead, still up to its bound.
int waitsWithTheApplicationsHandler(const std::string& path) {
  struct sigaction sa {};
  sa.sa_handler = applicationHandler;
  ::sigaction(SIGRTMIN + 5, &sa, nullptr);
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  auto holder = Table::open(path);
  auto waiter = Table::open(path);
  int failed = 0;
  if (!holder->lockRecord(1)) ++failed;
  {
    // Were the engine to wait in the kernel here, its request is queued before the bound.
    ClockMover mover(*clock, 49 * kDefaultPauseMs, std::chrono::seconds(1), [&] { return aLockRequestIsQueued(path); });
    if (waiter->lockRecord(1)) ++failed;
  }
  if (clock->tickMs() != 49 * kDefaultPauseMs) ++failed;
  struct sigaction now {};
  ::sigaction(SIGRTMIN + 5, nullptr, &now);
  if (now.sa_handler != applicationHandler) ++failed;
  if (applicationSignals != 0) ++failed;
  holder->unlock();
  if (!waiter->lockRecord(1)) ++failed;
  return failed;
}

// First in this file, so that the child is a process in which the engine has not
// waited yet: the engine does not take the signal over when it first needs it.
TEST_F(LocksTest, ASignalTheApplicationHandlesBeforeTheFirstWaitIsLeftToIt) {
  EXPECT_EQ(inChild([&] { return waitsWithTheApplicationsHandler(path_); }), 0);
}

TEST_F(LocksTest, SecondOpenInTheSameProcessIsRefused) {
  auto a = openCounting(1);
  auto b = openCounting(3);
  ASSERT_TRUE(a->lockRecord(2));
  EXPECT_TRUE(a->lockRecord(2));  // an open never conflicts with itself
  EXPECT_FALSE(b->lockRecord(2));
  EXPECT_EQ(pauses_, 2);  // three tries, two pauses, then it gives up
  EXPECT_TRUE(b->lockRecord(3));
  EXPECT_FALSE(b->lockAll());  // the table lock covers a's record lock
  a->unlock();
  EXPECT_TRUE(b->lockAll());
  EXPECT_FALSE(a->lockRecord(1));
  b->unlock();
  EXPECT_TRUE(a->lockRecord(1));
}

TEST_F(LocksTest, AnotherProcessIsRefused) {
  auto a = openCounting(1);
  ASSERT_TRUE(a->lockRecord(1));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    try {
      OpenOptions o;
      o.lockRetry = RetryPolicy::once();
      auto b = Table::open(path_, o);
      code = (b->lockRecord(1) ? 1 : 0) | (b->lockRecord(2) ? 0 : 2);
    } catch (...) {
      code = 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "record 1 must be refused, record 2 granted";
}

TEST_F(LocksTest, WriteOfARecordLockedElsewhereIsRefused) {
  auto a = openCounting(1);
  auto b = openCounting(2);
  ASSERT_TRUE(a->lockRecord(2));
  ASSERT_TRUE(b->go(2));
  b->blank();
  try {
    b->flush();
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), err::LockRefused);
  }
  a->unlock();
  b->flush();  // the change waits in the buffer and goes through now
  ASSERT_TRUE(a->go(2));
  EXPECT_EQ(a->getText("NAME"), "");
}

TEST_F(LocksTest, EnforcedLocksRefuseChangesWithoutTheLock) {
  auto t = openCounting(1, true);
  ASSERT_TRUE(t->go(1));
  try {
    t->blank();
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), err::NotLocked);
  }
  ASSERT_TRUE(t->lockAll());
  t->blank();
  t->unlock();  // writes first, then releases
  auto again = Table::open(path_);
  ASSERT_TRUE(again->go(1));
  EXPECT_EQ(again->getText("NAME"), "");
}

TEST_F(LocksTest, AppendWaitsForTheTableLockOfAnotherOpen) {
  auto a = openCounting(1);
  auto b = openCounting(2);
  ASSERT_TRUE(a->lockAll());
  b->append();
  b->setText("NAME", "d");
  EXPECT_THROW(b->flush(), rt::Error);
  a->unlock();
  b->flush();
  EXPECT_EQ(b->recNo(), 4u);
}

TEST_F(LocksTest, TagOrderIsNotReadWhileAWriterRewritesTheIndex) {
  auto reader = openCounting(2);
  reader->selectTag(reader->tag("NAME"));
  File writer = File::openShared(dir_.file("t.CDX"));
  ASSERT_TRUE(tryLockRange(writer.fd(), lockpos::kHeader, 1, true));  // as a writer holds it while rewriting
  EXPECT_THROW(reader->top(), rt::Error);
  EXPECT_EQ(pauses_, 1);
  unlockRange(writer.fd(), lockpos::kHeader, 1);
  EXPECT_TRUE(reader->top());
}

TEST(LockRangeTest, ZeroAttemptsStillTriesOnce) {
  test::TempDir dir;
  TableFixture({{"NAME", 'C', 8}}).write(dir.file("t.dbf"));
  auto t = Table::open(dir.file("t.dbf"), OpenOptions{RetryPolicy{0, nullptr}, false});
  EXPECT_TRUE(t->lockRecord(1));
}

// Two writer processes and a reader share a table for a few seconds, each taking
// the locks briefly and often, with the default bound: none of them gives up, and
// the index holds every record afterwards.
TEST_F(LocksTest, BusyWritersAndAReaderAllGetTheirLocks) {
  constexpr auto kRun = std::chrono::seconds(4);
  auto work = [&](int role) {
    try {
      auto t = Table::open(path_);
      t->selectTag(t->tag("NAME"));
      const auto end = std::chrono::steady_clock::now() + kRun;
      for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        if (role == 2) {  // the reader walks the tag
          for (bool on = t->top(); on; on = t->skip()) t->getText("NAME");
          continue;
        }
        if (i % 2) {
          t->append();
          t->setText("NAME", "w" + std::to_string(role) + "_" + std::to_string(i));
        } else {
          if (!t->lockRecord(1)) return 3;
          t->go(1);
          t->setText("NAME", "r" + std::to_string(role) + std::to_string(i % 10));
        }
        t->flush();
        t->unlock();
      }
      return 0;
    } catch (const rt::Error& e) {
      return e.number() == err::Base + 6 ? 4 : 5;  // LockRefused, or another failure
    }
  };
  std::vector<pid_t> children;
  for (int role = 0; role < 3; ++role) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(work(role));
    children.push_back(pid);
  }
  for (size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "role " << i << " status " << status;
  }
  auto t = Table::open(path_);
  EXPECT_GT(t->recCount(), 3u);
  std::vector<uint32_t> tagged;
  for (const KeyEntry& k : t->tagKeys(t->tag("NAME"))) tagged.push_back(k.recNo);
  std::sort(tagged.begin(), tagged.end());
  std::vector<uint32_t> all(t->recCount());
  std::iota(all.begin(), all.end(), 1u);
  EXPECT_EQ(tagged, all);
}

// A holder of record 1 and a waiter for it, two opens in this process, on a
// virtual clock that only the test moves.
class LockWaitTest : public LocksTest {
 protected:
  void SetUp() override {
    LocksTest::SetUp();
    holder_ = openCounting(1);
    waiter_ = Table::open(path_);
    probe_.emplace(File::openShared(path_));
    ASSERT_TRUE(holder_->lockRecord(1));
  }

  // Whether another open could take record 1's lock now.
  bool recordIsFree() {
    if (!tryLockRange(probe_->fd(), lockpos::record(1), 1, true)) return false;
    unlockRange(probe_->fd(), lockpos::record(1), 1);
    return true;
  }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped_{clock_};
  const long threadsBefore_ = threadCount();
  std::unique_ptr<Table> holder_, waiter_;
  std::optional<File> probe_;  // a third open of the table
};

// A lock that is never released: the default wait, queued in the kernel, ends at
// its bound on the process's clock, and the helper that waited has let go.
TEST_F(LockWaitTest, DefaultWaitEndsAtItsBoundOnTheClock) {
  {
    ClockMover mover(*clock_, 49 * kDefaultPauseMs, std::chrono::seconds(5), [&] { return aLockRequestIsQueued(path_); });
    EXPECT_FALSE(waiter_->lockRecord(1));
  }
  EXPECT_EQ(clock_->tickMs(), 49 * kDefaultPauseMs);
  EXPECT_EQ(threadCount(), threadsBefore_) << "the helper thread was left behind";
  EXPECT_FALSE(aLockRequestIsQueued(path_)) << "the helper's request is still queued";
  holder_->unlock();
  EXPECT_TRUE(waiter_->lockRecord(1));
}

// Work run during the wait raises: the wait ends with that error, its helper has
// ended and asks for nothing more, and the waiter holds no lock.
TEST_F(LockWaitTest, WorkThatFailsDuringAWaitEndsIt) {
  rt::postToThread(rt::Apartment::current(), [] { throw std::runtime_error("work failed"); });
  EXPECT_THROW(waiter_->lockRecord(1), std::runtime_error);
  EXPECT_EQ(threadCount(), threadsBefore_);
  EXPECT_FALSE(aLockRequestIsQueued(path_));
  holder_->unlock();
  EXPECT_TRUE(recordIsFree());
}

// The holder releases the lock just as the bound passes, round after round: what
// the waiter answers is what its open holds, never a lock that nobody knows of.
TEST_F(LockWaitTest, AWaitEndingAsTheLockIsReleasedAnswersWhatItHolds) {
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(holder_->lockRecord(1)) << "round " << round;
    bool got = false;
    {
      ClockMover mover(*clock_, 49 * kDefaultPauseMs, std::chrono::seconds(5), [&] {
        if (!aLockRequestIsQueued(path_)) return false;
        holder_->unlock();
        return true;
      });
      got = waiter_->lockRecord(1);
    }
    EXPECT_NE(got, recordIsFree()) << "round " << round;
    waiter_->unlock();
  }
}

// The application takes the signal after the engine has installed its handler:
// later waits leave it alone.
TEST_F(LocksTest, ASignalTheApplicationTakesLaterIsLeftToIt) {
  EXPECT_EQ(inChild([&] {
              int failed = 0;
              {
                auto clock = std::make_shared<sys::VirtualClock>();
                sys::ScopedClock scoped(clock);
                auto holder = Table::open(path_);
                auto waiter = Table::open(path_);
                ClockMover mover(*clock, 49 * kDefaultPauseMs, std::chrono::seconds(5),
                                 [&] { return aLockRequestIsQueued(path_); });
                if (!holder->lockRecord(1) || waiter->lockRecord(1)) ++failed;
              }
              struct sigaction now {};
              ::sigaction(SIGRTMIN + 5, nullptr, &now);
              if (now.sa_handler == SIG_DFL) ++failed;  // the engine's handler is in place
              return failed + waitsWithTheApplicationsHandler(path_);
            }),
            0);
}

// Another process takes a record's lock, holds it 2 ms and takes it again 0.2 ms
// after it has released it, over and over. A waiter with the default bound on a
// virtual clock that does not move still gets the lock: it waits in the kernel's
// queue and wakes at a release, rather than trying at moments of the clock. The
// clock is moved past the bound only after 3 s of real time, so a waiter that does
// not get the lock fails instead of hanging.
TEST_F(LocksTest, WaiterGetsALockThatAnotherProcessTakesAgainAndAgain) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    File f = File::openShared(path_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool told = false;
    while (std::chrono::steady_clock::now() < end) {
      if (!tryLockRange(f.fd(), lockpos::record(1), 1, true)) continue;
      if (!told) told = ::write(ready[1], "x", 1) == 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      unlockRange(f.fd(), lockpos::record(1), 1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::_exit(0);
  }
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  auto t = Table::open(path_);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the holder has just taken the lock: the first try fails
  bool got = false;
  {
    ClockMover watchdog(*clock, 60000, std::chrono::seconds(3));
    got = t->lockRecord(1);
  }
  const int64_t waited = clock->tickMs();
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(got);
  EXPECT_EQ(waited, 0) << "the waiter needed the clock to move";
}

}  // namespace
}  // namespace xb

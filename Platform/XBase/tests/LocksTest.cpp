// Record and table locks between open file descriptions, in one process and in
// two, the bounded retry, and writes under lock enforcement.
#include "Platform/XBase/Locks.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <numeric>
#include <sys/wait.h>
#include <unistd.h>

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
  constexpr auto kRun = std::chrono::milliseconds(2500);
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

}  // namespace
}  // namespace xb

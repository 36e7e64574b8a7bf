// What each turn of a folder watch is told: a turn that ends a whole wait may
// find anything changed, a notified turn is given the entries named, and the
// turn after one that failed looks at everything again, since the names that
// turn took were not all looked at. Time is virtual; writes end waits at once.
#include "Notifier/FolderWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Notifier/tests/HubFixture.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace notifier {
namespace {

using namespace std::chrono_literals;

// The turns as the watch thread saw them: "all" (whatever names came with it),
// or the names it was given.
class Turns {
 public:
  void note(const sys::FolderChanges& changes) {
    std::vector<std::string> names = changes.names;
    std::sort(names.begin(), names.end());
    std::string turn = changes.all ? "all" : "";
    if (!changes.all)
      for (const std::string& name : names) turn += (turn.empty() ? "" : " ") + name;
    {
      std::lock_guard hold(lock_);
      turns_.push_back(turn);
    }
    rt::wakeWaiters();
  }
  std::vector<std::string> taken() {
    std::lock_guard hold(lock_);
    return turns_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> turns_;
};

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 20s) {
  return rt::waitPumping(done, std::chrono::steady_clock::now() + bound);
}

TEST(FolderWatchTest, TimedTurnsAndTheTurnAfterAFailureLookAtEverythingNotifiedTurnsAtTheNamedEntries) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  test::HubFixture hub;
  const std::string folder = hub.at("WORKFLOWS");
  Turns turns;
  std::atomic<bool> failNext{false};
  FolderWatch watch;
  watch.start(folder, [&](const std::string&, StampList&, const sys::FolderChanges& changes) {
    turns.note(changes);
    if (failNext.exchange(false)) rt::raise(rt::err::PathFileAccess);
  });
  auto count = [&] { return turns.taken().size(); };
  // The first turn from the `from`-th on that was given `name`, or none yet. (A
  // notification noted while a turn takes the names may end one more wait, whose
  // turn is given nothing.)
  auto turnWith = [&](const std::string& name, size_t from) -> std::optional<std::string> {
    const auto seen = turns.taken();
    for (size_t i = from; i < seen.size(); ++i)
      if (seen[i].find(name) != std::string::npos) return seen[i];
    return std::nullopt;
  };
  // Lets the notifications of a write end, and the watch reach its wait again.
  auto settle = [&] {
    for (size_t n = count();; n = count()) {
      pumpUntil(nullptr, 100ms);
      if (count() == n) break;
    }
    ASSERT_TRUE(pumpUntil([&] { return clock->waiting() >= 1; }));
  };

  ASSERT_TRUE(pumpUntil([&] { return clock->waiting() >= 1; }));
  clock->advance(10000);
  ASSERT_TRUE(pumpUntil([&] { return count() == 1; }));
  EXPECT_EQ(turns.taken().back(), "all");

  sys::writeFile(sys::joinPath(folder, "A_STATE.DBF"), "x");
  ASSERT_TRUE(pumpUntil([&] { return turnWith("A_STATE.DBF", 1).has_value(); }));
  EXPECT_EQ(turnWith("A_STATE.DBF", 1)->find("all"), std::string::npos);
  settle();

  // A turn that fails: the next, whatever woke it, is told that all may have changed.
  failNext = true;
  const size_t beforeFailure = count();
  sys::writeFile(sys::joinPath(folder, "B_STATE.DBF"), "x");
  ASSERT_TRUE(pumpUntil([&] { return count() > beforeFailure; }));
  const size_t failed = beforeFailure + 1;
  sys::writeFile(sys::joinPath(folder, "C_STATE.DBF"), "x");
  ASSERT_TRUE(pumpUntil([&] { return count() > failed; }));
  EXPECT_EQ(turns.taken()[failed], "all") << ::testing::PrintToString(turns.taken());
  settle();

  // A wait that runs its whole time ends in a turn that looks at everything.
  const size_t before = count();
  clock->advance(10000);
  ASSERT_TRUE(pumpUntil([&] { return count() > before; }));
  EXPECT_EQ(turns.taken()[before], "all");
  watch.stop();
}

}  // namespace
}  // namespace notifier

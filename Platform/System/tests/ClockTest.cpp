/*
 * Checks that waits on the virtual and real clocks end at the right moment, and that clock times
 * convert to dates and back. Waiting threads are expected to go on serving their apartment's
 * queue, so the tests post work there and see whether it ran or ended the wait.
 */
#include "Platform/System/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/Runtime/Apartment.h"

namespace sys {

namespace chr = std::chrono;

TEST(ClockTest, AutoAdvancingPauseTakesNoRealTimeAndRunsTheQueue) {
  auto virt = std::make_shared<VirtualClock>();
  virt->setAutoAdvance(true);
  ScopedClock scoped(virt);
  int ran = 0;
  rt::Apartment::current()->post([&] { ++ran; });

  auto realStart = chr::steady_clock::now();
  WallTime before = clock().now();
  clock().pause(5000);
  EXPECT_LT(chr::steady_clock::now() - realStart, chr::seconds(2));
  EXPECT_EQ(clock().now() - before, chr::milliseconds(5000));
  EXPECT_EQ(clock().tickMs(), 5000);
  EXPECT_EQ(ran, 1);
}

TEST(ClockTest, AutoAdvanceInStepsLetsWorkBetweenStepsEndTheWait) {
  VirtualClock virt;
  // The clock moves 100 ms at a time with the queue run in between, so poll reposts itself at 0,
  // 100 and 200 and stops at 300.
  virt.setAutoAdvance(true, 100);
  // Work that the queue runs after 300 ms of the clock ends the wait early.
  std::function<void()> poll = [&] {
    if (virt.tickMs() < 300) rt::Apartment::current()->post(poll);
  };
  rt::Apartment::current()->post(poll);
  EXPECT_TRUE(virt.waitFor([&] { return virt.tickMs() >= 300; }, 10000));
  EXPECT_EQ(virt.tickMs(), 300);
  EXPECT_FALSE(virt.waitFor([] { return false; }, 250));
  // The last step is cut to the time-out: 300 + 100 + 100 + 50, not 600.
  EXPECT_EQ(virt.tickMs(), 550);
}

// Without auto-advance a pause returns only once another thread has moved the
// clock past it, and the pausing thread keeps serving its queue meanwhile.
TEST(ClockTest, ManualPauseEndsWhenAnotherThreadAdvances) {
  VirtualClock virt;
  auto pauser = rt::Apartment::current();
  std::atomic<bool> served{false};
  std::thread tester([&] {
    while (virt.waiting() == 0) std::this_thread::yield();
    // Runs only if the pausing thread serves its queue; the loop above makes sure the pause has
    // begun before the clock moves.
    pauser->callSync([&] { served = true; });
    virt.advance(999);
    EXPECT_EQ(virt.waiting(), 1);
    virt.advance(1);
  });
  virt.pause(1000);
  tester.join();
  EXPECT_TRUE(served);
  EXPECT_EQ(virt.tickMs(), 1000);
}

TEST(ClockTest, RealClockWaitEndsWhenTheConditionHolds) {
  RealClock real;
  std::atomic<bool> flag{false};
  std::thread setter([&] {
    // Set before the wake-up, so that the woken waiter finds the condition true.
    flag = true;
    rt::wakeWaiters();
  });
  EXPECT_TRUE(real.waitFor([&] { return flag.load(); }, -1));
  setter.join();
  EXPECT_FALSE(real.waitFor(nullptr, 1));
}

TEST(ClockTest, DatesOfTheRuntimeRoundTrip) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case { LocalTime local; double days; };
  // Day 0 is 30 December 1899. The fraction counts forward from midnight even for negative days:
  // -1.25 is 06:00 on the 29th, not 18:00 on the 28th.
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 18, 0, 0, 0, 0}, 2.75},
      {{1899, 12, 29, 6, 0, 0, 0, 0}, -1.25},
      {{2024, 3, 15, 10, 30, 0, 0, 0}, 45366.4375},
  };
  for (const Case& c : cases) {
    WallTime t = fromLocal(c.local);
    EXPECT_DOUBLE_EQ(toDate(t).days, c.days) << c.days;
    EXPECT_EQ(fromDate(rt::DateValue{c.days}), t) << c.days;
  }
  LocalTime l = toLocal(VirtualClock::defaultStart() + chr::milliseconds(1250));
  EXPECT_EQ(l.second, 1);
  EXPECT_EQ(l.millisecond, 250);
  EXPECT_EQ(l.weekday, 6);  // a Friday
  // 10:30 is 10.5 * 3600 seconds.
  EXPECT_DOUBLE_EQ(secondsSinceMidnight(VirtualClock::defaultStart()), 37800.0);
}

}  // namespace sys

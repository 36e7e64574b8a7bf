#include "Platform/Runtime/Apartment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "Platform/Runtime/Error.h"

namespace rt {

TEST(ApartmentTest, PostedWorkRunsOnlyWhenTheOwnerPumps) {
  auto here = Apartment::current();
  int ran = 0;
  std::thread other([&] { EXPECT_TRUE(postToThread(here, [&] { ++ran; })); });
  other.join();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(here->pendingCount(), 1u);
  DoEvents();
  EXPECT_EQ(ran, 1);
}

TEST(ApartmentTest, WorkQueuedWhilePumpingWaitsForTheNextPump) {
  auto here = Apartment::current();
  int second = 0;
  here->post([&] { here->post([&] { ++second; }); });
  DoEvents();
  EXPECT_EQ(second, 0);
  DoEvents();
  EXPECT_EQ(second, 1);
}

// A cross-thread call reaches the owner only while the owner pumps; the caller
// blocks until it has run and gets its result and its exception.
TEST(ApartmentTest, CallSyncRunsOnTheOwnerThreadWhileItPumps) {
  auto owner = Apartment::current();
  std::atomic<bool> callerDone{false};
  std::thread::id ranOn;
  std::thread caller([&] {
    owner->callSync([&] { ranOn = std::this_thread::get_id(); });
    callerDone = true;
    wakeWaiters();  // the owner waits on a condition no message announces
  });
  // Not pumping: the call waits in the queue.
  while (owner->pendingCount() == 0) std::this_thread::yield();
  EXPECT_FALSE(callerDone);
  waitPumping([&] { return callerDone.load(); });
  caller.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  std::thread failing([&] {
    try {
      owner->callSync([] { raise(err::FileNotFound); });
      ADD_FAILURE();
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::FileNotFound);
    }
  });
  while (owner->pendingCount() == 0) std::this_thread::yield();
  DoEvents();
  failing.join();
}

// Two threads that call into each other at once: each waits pumping, so both finish.
TEST(ApartmentTest, CrossCallsInBothDirectionsDoNotDeadlock) {
  auto mainApartment = Apartment::current();
  std::promise<std::shared_ptr<Apartment>> workerApartment;
  std::atomic<int> calls{0};
  std::thread worker([&] {
    workerApartment.set_value(Apartment::current());
    mainApartment->callSync([&] { ++calls; });
  });
  auto workerAp = workerApartment.get_future().get();
  workerAp->callSync([&] { ++calls; });
  worker.join();
  EXPECT_EQ(calls, 2);
}

TEST(ApartmentTest, CallIntoAnEndedThreadRaisesDisconnected) {
  std::shared_ptr<Apartment> ended;
  std::thread([&] { ended = Apartment::current(); }).join();
  EXPECT_TRUE(ended->closed());
  try {
    ended->callSync([] {});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::ObjectDisconnected);
  }
}

TEST(ApartmentTest, WaitPumpingReturnsAtItsRealDeadlineAndOnWake) {
  EXPECT_FALSE(waitPumping(nullptr, std::chrono::steady_clock::now()));
  std::atomic<bool> flag{false};
  std::thread setter([&] {
    flag = true;
    wakeWaiters();
  });
  EXPECT_TRUE(waitPumping([&] { return flag.load(); }));
  setter.join();
}

TEST(ApartmentTest, AWindowPumpRunsAtEveryPumpAndDuringWaits) {
  auto here = Apartment::current();
  int pumped = 0;
  here->setWindowPump([&] { ++pumped; });
  DoEvents();
  EXPECT_EQ(pumped, 1);
  // A wait that nothing wakes still turns the window pump over.
  EXPECT_TRUE(waitPumping([&] { return pumped >= 4; }));
  here->setWindowPump({});
  DoEvents();
  EXPECT_GE(pumped, 4);
}

}  // namespace rt

#include "Platform/Runtime/Thread.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/Error.h"

namespace rt {

// A wait on a thread that owns a queue still runs the calls queued to it.
TEST(ThreadTest, JoiningKeepsServingCallsFromTheJoinedThread) {
  auto mainApartment = Apartment::current();
  int served = 0;
  Thread worker([&] {
    for (int i = 0; i < 3; ++i) mainApartment->callSync([&] { ++served; });
  });
  worker.join();
  EXPECT_EQ(served, 3);
  EXPECT_TRUE(worker.finished());
}

TEST(ThreadTest, WorkPostedToTheThreadRunsWhenItPumps) {
  Event go, done;
  int ran = 0;
  Thread worker([&] {
    go.wait();  // pumps: the posted work runs during this wait
    done.set();
  });
  worker.apartment()->post([&] { ++ran; });
  go.set();
  done.wait();
  worker.join();
  EXPECT_EQ(ran, 1);
}

TEST(ThreadTest, AnExceptionOfTheBodyReachesTheJoiner) {
  Thread failing([] { raise(err::FileNotFound); });
  try {
    failing.join();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::FileNotFound);
  }
}

TEST(ThreadTest, AutoResetEventsReleaseOneWaiterEach) {
  Event manual(true), automatic(false);
  manual.set();
  EXPECT_TRUE(manual.tryTake());
  EXPECT_TRUE(manual.tryTake());
  automatic.set();
  EXPECT_TRUE(automatic.tryTake());
  EXPECT_FALSE(automatic.tryTake());
}

}  // namespace rt

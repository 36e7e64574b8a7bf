// The object lock: recursive on its holder, and a waiter keeps its queue running,
// so work the holder hands to the waiter's thread still runs.
#include "Notifier/ObjectLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Thread.h"

namespace notifier {
namespace {

TEST(ObjectLockTest, WaiterServesItsQueueWhileTheHolderNeedsIt) {
  ObjectLock lock;
  auto mine = rt::Apartment::current();
  std::atomic<bool> held{false};
  bool ranHere = false;

  // The holder calls into this thread before it lets the lock go, as a watch
  // thread delivering an event does; a plain mutex would deadlock here.
  rt::Thread holder([&] {
    std::lock_guard hold(lock);
    held = true;
    rt::wakeWaiters();
    mine->callSync([&] { ranHere = true; });
  });
  rt::waitPumping([&] { return held.load(); });
  {
    std::lock_guard hold(lock);
    EXPECT_TRUE(ranHere);
    std::lock_guard again(lock);  // recursive on its holder
  }
  holder.join();
}

TEST(ObjectLockTest, ReleaseAllLetsAnotherThreadInAndReacquireRestoresTheDepth) {
  ObjectLock lock;
  lock.lock();
  lock.lock();
  const int depth = lock.releaseAll();
  EXPECT_EQ(depth, 2);
  rt::Thread other([&] { std::lock_guard hold(lock); });
  other.join();
  lock.reacquire(depth);
  EXPECT_EQ(lock.releaseAll(), 2);
}

}  // namespace
}  // namespace notifier

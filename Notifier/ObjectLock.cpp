/*
 * Keeps the lock as an owner and a depth, both guarded by a mutex held only for moments. Taking it
 * tries once and then retries inside a pumping wait; a release that brings the depth to 0 wakes
 * the waiters.
 */
#include "Notifier/ObjectLock.h"

#include "Platform/Runtime/Apartment.h"

namespace notifier {

bool ObjectLock::tryTake(std::thread::id me, int depth) {
  std::lock_guard hold(state_);
  if (depth_ == 0) {
    owner_ = me;
    depth_ = depth;
    return true;
  }
  if (owner_ == me) {
    depth_ += depth;
    return true;
  }
  return false;
}

void ObjectLock::lock() { reacquire(1); }

void ObjectLock::reacquire(int depth) {
  const std::thread::id me = std::this_thread::get_id();
  if (tryTake(me, depth)) return;
  // The condition itself takes the lock, so a woken thread that loses the race just keeps waiting.
  rt::waitPumping([&] { return tryTake(me, depth); });
}

void ObjectLock::unlock() {
  bool freed;
  {
    std::lock_guard hold(state_);
    freed = --depth_ == 0;
    if (freed) owner_ = {};
  }
  // Threads waiting for the lock sleep in their pumping waits until woken.
  if (freed) rt::wakeWaiters();
}

int ObjectLock::releaseAll() {
  int depth;
  {
    std::lock_guard hold(state_);
    depth = depth_;
    depth_ = 0;
    owner_ = {};
  }
  rt::wakeWaiters();
  return depth;
}

}  // namespace notifier

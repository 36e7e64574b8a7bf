// The lock of a free-threaded object whose callers own message queues.
//
// A thread that waits for the lock keeps running its queue, as a caller waiting
// for a call into the object would: an event that the object's worker thread is
// delivering to that thread still reaches it, so the wait cannot deadlock with
// the worker. The lock is recursive, since such an event handler may call the
// object again on a thread that already holds it.
#pragma once

#include <mutex>
#include <thread>

namespace notifier {

class ObjectLock {
 public:
  void lock();
  void unlock();

  // Gives up every level the calling thread holds (it must hold the lock) and
  // returns how many there were; reacquire takes them back.
  int releaseAll();
  void reacquire(int depth);

 private:
  bool tryTake(std::thread::id me, int depth);

  std::mutex state_;
  std::thread::id owner_{};
  int depth_ = 0;
};

}  // namespace notifier

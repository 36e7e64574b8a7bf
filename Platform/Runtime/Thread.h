// Threads and events whose waits keep the waiting thread's queue running.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "Platform/Runtime/Apartment.h"

namespace rt {

// A thread with its own apartment. Joining it pumps the joiner's queue, so the
// thread may call into the joiner until its last moment.
class Thread {
 public:
  explicit Thread(std::function<void()> body);
  ~Thread();  // joins
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits until the body has returned, running the caller's queue; rethrows an
  // exception that left the body. Joining twice does nothing.
  void join();
  bool finished() const { return state_->finished.load(); }
  // The thread's apartment (posts to it run when the body pumps).
  std::shared_ptr<Apartment> apartment() const { return apartment_; }

 private:
  struct State {
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::shared_ptr<Apartment> apartment_;
  std::thread thread_;
};

// Asks the kernel for short turns on the processor for the calling thread: a
// thread that mostly waits and must answer at once (a change notification, a
// client's event) then runs soon after it is woken on a loaded machine, instead
// of after the time slice of whatever else runs there. Its share of processor
// time stays as it was. A kernel that does not know the request, or refuses it,
// leaves the thread as it was.
void preferPromptWakeups();

// A signal between threads. A manual-reset event stays set until reset; an
// auto-reset event is taken by the one waiter it releases. Timed waits go
// through the clock: sys::clock().waitFor([&] { return e.tryTake(); }, ms).
class Event {
 public:
  explicit Event(bool manualReset = true, bool initiallySet = false)
      : manual_(manualReset), set_(initiallySet) {}

  void set();
  void reset() { set_ = false; }
  bool isSet() const { return set_.load(); }
  // True when the event is set; an auto-reset event is reset by taking it.
  bool tryTake();
  // Waits without limit, running the caller's queue.
  void wait();

 private:
  const bool manual_;
  std::atomic<bool> set_;
};

}  // namespace rt

#include "Platform/Runtime/Thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <future>
#include <utility>

namespace rt {

Thread::Thread(std::function<void()> body) {
  std::promise<std::shared_ptr<Apartment>> started;
  auto apartment = started.get_future();
  thread_ = std::thread([state = state_, body = std::move(body), started = std::move(started)]() mutable {
    started.set_value(Apartment::current());
    try {
      body();
    } catch (...) {
      state->failure = std::current_exception();
    }
    state->finished = true;
    wakeWaiters();
  });
  apartment_ = apartment.get();
}

Thread::~Thread() {
  try {
    join();
  } catch (...) {
    // A failure nobody joined for is dropped with the thread.
  }
}

void Thread::join() {
  if (!thread_.joinable()) return;
  waitPumping([this] { return state_->finished.load(); });
  thread_.join();
  if (state_->failure) std::rethrow_exception(std::exchange(state_->failure, nullptr));
}

void Event::set() {
  set_ = true;
  wakeWaiters();
}

bool Event::tryTake() {
  if (manual_) return set_.load();
  bool expected = true;
  return set_.compare_exchange_strong(expected, false);
}

void Event::wait() {
  waitPumping([this] { return tryTake(); });
}

void preferPromptWakeups() {
#ifdef SYS_sched_setattr
  // The kernel's own layout of the request (its first version), which the C
  // library does not declare everywhere.
  struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;  // for the normal policy: the slice asked for, in nanoseconds
    uint64_t deadline;
    uint64_t period;
  };
  constexpr uint64_t kShortSliceNs = 100000;  // the shortest a kernel grants
  SchedAttr attr{};
  attr.size = sizeof attr;
  attr.policy = SCHED_OTHER;
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, 0);  // of this thread; kept as it is
  if (nice == -1 && errno != 0) return;
  attr.nice = nice;
  attr.runtime = kShortSliceNs;
  // An older kernel, or one that refuses: the thread keeps the usual slice.
  (void)::syscall(SYS_sched_setattr, 0, &attr, 0);
#endif
}

}  // namespace rt

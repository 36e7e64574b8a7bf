#include "Platform/Runtime/Thread.h"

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

}  // namespace rt

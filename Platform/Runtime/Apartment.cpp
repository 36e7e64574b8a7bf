#include "Platform/Runtime/Apartment.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "Platform/Runtime/Error.h"

namespace rt {

namespace {

// Every live apartment, so that wakeWaiters() can reach the waiting threads.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::weak_ptr<Apartment>>& registry() {
  static std::vector<std::weak_ptr<Apartment>> r;
  return r;
}

// Owns the thread's apartment; closing it when the thread ends drops its work.
struct ThreadApartment {
  std::shared_ptr<Apartment> apartment;
  ~ThreadApartment() {
    if (apartment) apartment->close();
  }
};
thread_local ThreadApartment threadApartment;

}  // namespace

std::shared_ptr<Apartment> Apartment::current() {
  if (!threadApartment.apartment) {
    auto created = std::make_shared<Apartment>(std::this_thread::get_id());
    std::lock_guard lock(registryMutex());
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const auto& w) { return w.expired(); }), r.end());
    r.push_back(created);
    threadApartment.apartment = std::move(created);
  }
  return threadApartment.apartment;
}

Apartment::~Apartment() { close(); }

bool Apartment::post(std::function<void()> work, std::function<void()> onDrop) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      queue_.push_back(Item{std::move(work), std::move(onDrop)});
      changed_.notify_all();
      return true;
    }
  }
  if (onDrop) onDrop();
  return false;
}

void Apartment::callSync(const std::function<void()>& work) {
  if (isCurrent()) {
    work();
    return;
  }
  // The state outlives this frame only if the owner drops the item late; the
  // work reference is used only while the caller waits here.
  struct State {
    std::atomic<bool> done{false};
    std::exception_ptr failure;
  };
  auto state = std::make_shared<State>();
  std::weak_ptr<Apartment> caller = current();
  auto finish = [state, caller] {
    state->done = true;
    if (auto c = caller.lock()) c->wake();
  };
  const std::function<void()>* workPtr = &work;
  post(
      [state, workPtr, finish] {
        try {
          (*workPtr)();
        } catch (...) {
          state->failure = std::current_exception();
        }
        finish();
      },
      [state, finish] {
        state->failure = std::make_exception_ptr(
            Error(err::ObjectDisconnected, {}, runtimeErrorText(err::ObjectDisconnected)));
        finish();
      });
  waitPumping([&] { return state->done.load(); });
  if (state->failure) std::rethrow_exception(state->failure);
}

void Apartment::setWindowPump(std::function<void()> pump) { windowPump_ = std::move(pump); }

size_t Apartment::runPending() {
  if (windowPump_) windowPump_();
  size_t count;
  {
    std::lock_guard lock(mutex_);
    count = queue_.size();
  }
  size_t ran = 0;
  for (; ran < count; ++ran) {
    Item item;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) break;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    item.work();
  }
  return ran;
}

size_t Apartment::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool Apartment::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void Apartment::wake() {
  std::lock_guard lock(mutex_);
  ++wakes_;
  changed_.notify_all();
}

void Apartment::close() {
  std::deque<Item> dropped;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    dropped.swap(queue_);
  }
  for (Item& item : dropped)
    if (item.onDrop) item.onDrop();
}

void DoEvents() { Apartment::current()->runPending(); }

bool postToThread(const std::shared_ptr<Apartment>& apartment, std::function<void()> work) {
  return apartment && apartment->post(std::move(work));
}

bool waitPumping(const std::function<bool()>& done,
                 std::optional<std::chrono::steady_clock::time_point> realDeadline) {
  auto self = Apartment::current();
  for (;;) {
    // Note the wake count before checking, so that a wake between the check and
    // the sleep is not lost.
    uint64_t seen;
    {
      std::lock_guard lock(self->mutex_);
      seen = self->wakes_;
    }
    self->runPending();
    if (done && done()) return true;
    if (realDeadline && std::chrono::steady_clock::now() >= *realDeadline) return false;

    std::optional<std::chrono::steady_clock::time_point> until = realDeadline;
    if (self->windowPump_) {
      auto slice = std::chrono::steady_clock::now() + Apartment::kWindowSlice;
      if (!until || slice < *until) until = slice;
    }
    std::unique_lock lock(self->mutex_);
    auto ready = [&] { return !self->queue_.empty() || self->wakes_ != seen; };
    if (until)
      self->changed_.wait_until(lock, *until, ready);
    else
      self->changed_.wait(lock, ready);
  }
}

void wakeWaiters() {
  std::vector<std::shared_ptr<Apartment>> live;
  {
    std::lock_guard lock(registryMutex());
    for (const auto& w : registry())
      if (auto a = w.lock()) live.push_back(std::move(a));
  }
  for (const auto& a : live) a->wake();
}

}  // namespace rt

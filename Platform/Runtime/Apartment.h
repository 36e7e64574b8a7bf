// Apartments: the message queue of a thread that owns single-threaded objects.
//
// Every thread gets an apartment on first use. Work posted to it runs on that
// thread only, when the thread pumps: in rt::DoEvents() or in any wait of this
// file (rt::waitPumping and everything built on it: pauses, joins, process waits,
// cross-thread calls). Because every wait pumps, a thread that waits can still
// serve calls queued to it, so no cross-thread call can deadlock two threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace rt {

class Apartment : public std::enable_shared_from_this<Apartment> {
 public:
  // The calling thread's apartment, created on first use. It closes when the
  // thread ends; work still queued then is dropped (a waiting caller gets an error).
  static std::shared_ptr<Apartment> current();

  // Queues work for the owner thread (any thread may call). Returns false, and
  // drops the work, when the apartment has closed. `onDrop` runs (on the posting
  // or closing thread) when queued work will never run.
  bool post(std::function<void()> work, std::function<void()> onDrop = {});

  // Runs work on the owner thread and returns when it has run; the caller's own
  // queue keeps running meanwhile. An exception of the work is rethrown to the
  // caller. On the owner thread itself the work runs at once. Raises
  // err::ObjectDisconnected when the owner's thread has ended.
  void callSync(const std::function<void()>& work);

  // Runs the work that was queued when the call began (owner thread only); work
  // queued meanwhile waits for the next pump. Returns how many items ran. An
  // exception of a posted item propagates; the items after it stay queued.
  size_t runPending();

  size_t pendingCount() const;
  bool isCurrent() const { return std::this_thread::get_id() == owner_; }
  bool closed() const;
  std::thread::id ownerThread() const { return owner_; }

  // Makes the owner thread recheck the condition it waits on.
  void wake();

  // A window system's message pump for this thread (the forms view installs
  // one): it runs at every DoEvents and at every turn of a wait, and while one is
  // installed a wait sleeps at most kWindowSlice between turns, so windows stay
  // alive during every wait. Owner thread only; an empty function removes it.
  void setWindowPump(std::function<void()> pump);
  static constexpr std::chrono::milliseconds kWindowSlice{10};

  explicit Apartment(std::thread::id owner) : owner_(owner) {}
  ~Apartment();
  // Ends the apartment: later posts fail, queued work is dropped.
  void close();

 private:
  friend bool waitPumping(const std::function<bool()>&, std::optional<std::chrono::steady_clock::time_point>);

  struct Item {
    std::function<void()> work;
    std::function<void()> onDrop;
  };

  const std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  std::function<void()> windowPump_;
  uint64_t wakes_ = 0;
  bool closed_ = false;
};

// Runs what is queued to the calling thread.
void DoEvents();

// Queues work to another thread's apartment; false when that thread has ended.
bool postToThread(const std::shared_ptr<Apartment>& apartment, std::function<void()> work);

// Waits until done() holds, running the calling thread's queue meanwhile. The
// condition is checked again whenever work arrives, wakeWaiters() is called or the
// real-time deadline passes. Returns done() as last seen. A null `done` waits for
// the deadline alone.
bool waitPumping(const std::function<bool()>& done,
                 std::optional<std::chrono::steady_clock::time_point> realDeadline = std::nullopt);

// Makes every waiting thread recheck its condition: called by whatever changes a
// condition that no queued message announces (an event set, a thread that ends,
// a virtual clock that moves).
void wakeWaiters();

}  // namespace rt

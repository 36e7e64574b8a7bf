// The clock: every pause, timeout and time of day of the pack goes through it.
//
// Programs run on the real clock. Tests install a VirtualClock, which moves only
// when told to, so that no test sleeps through a pause the pack specifies. Every
// wait keeps running the calling thread's queue (rt::DoEvents), as the original's
// pauses and timed waits did.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Runtime/Variant.h"

namespace sys {

using WallTime = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;

  // Wall time (the time of day, the date).
  virtual WallTime now() const = 0;
  // Milliseconds since an arbitrary origin; never goes back.
  virtual int64_t tickMs() const = 0;

  // Waits until done() holds or timeoutMs milliseconds of this clock have passed,
  // running the caller's queue meanwhile. A negative timeout waits without limit;
  // a null `done` waits for the timeout alone. Returns whether done() held.
  // done() is checked again when work is queued to the caller, when the clock
  // moves and when rt::wakeWaiters() is called: whoever makes it true from
  // another thread without queueing work calls rt::wakeWaiters().
  virtual bool waitFor(const std::function<bool()>& done, int64_t timeoutMs) = 0;

  // Pauses for ms milliseconds, running the caller's queue.
  void pause(int64_t ms) { waitFor(nullptr, ms < 0 ? 0 : ms); }
};

// The operating system's clocks; waits are woken by queued work and rt::wakeWaiters().
class RealClock : public Clock {
 public:
  WallTime now() const override;
  int64_t tickMs() const override;
  bool waitFor(const std::function<bool()>& done, int64_t timeoutMs) override;
};

// A clock that tests move. Any thread may advance it; a wait on it returns once
// the clock has moved past its deadline (or its condition holds).
//
// In auto-advance mode a wait whose condition does not hold moves the clock
// itself, so that one thread can pause through seconds without real time: it
// jumps to the deadline, or walks there in steps of `stepMs`, running the queue
// at each step (so that timers due in between get their turn). A wait without a
// timeout cannot be advanced and waits in real time for its condition.
class VirtualClock : public Clock {
 public:
  // Starts at `start` (by default 2024-03-15 10:30:00 UTC) with tick 0.
  explicit VirtualClock(WallTime start = defaultStart());

  WallTime now() const override;
  int64_t tickMs() const override;
  bool waitFor(const std::function<bool()>& done, int64_t timeoutMs) override;

  // Moves the clock forward and wakes the threads waiting on it.
  void advance(int64_t ms);
  void setAutoAdvance(bool on, int64_t stepMs = 0);
  // Threads waiting on this clock now (lets a test advance once the other thread waits).
  int waiting() const;

  static WallTime defaultStart();

 private:
  mutable std::mutex mutex_;
  WallTime start_;
  int64_t tick_ = 0;
  bool autoAdvance_ = false;
  int64_t stepMs_ = 0;
  int waiting_ = 0;
};

// The process-wide clock (the real one unless a test installed another).
Clock& clock();
// Installs a clock for the whole process; null restores the real clock. A
// replaced clock is kept alive, since another thread may still wait on it.
void setClock(std::shared_ptr<Clock> clock);

// Installs a clock for a scope (a test) and restores the previous one after.
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<Clock> clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::shared_ptr<Clock> previous_;
};

// Local calendar time of a wall time (the process's time zone).
struct LocalTime {
  int year = 0, month = 0, day = 0;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int weekday = 0;  // 1 = Sunday .. 7 = Saturday, as the original counts
};
LocalTime toLocal(WallTime t);
WallTime fromLocal(const LocalTime& t);

// The runtime's date (days since 1899-12-30, local time, whole seconds as the
// original's Now gives) of a wall time, and back.
rt::DateValue toDate(WallTime t);
WallTime fromDate(rt::DateValue d);

// Seconds since local midnight, with the milliseconds (the original's Timer).
double secondsSinceMidnight(WallTime t);

}  // namespace sys

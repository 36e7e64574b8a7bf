/*
 * Keeps one replaceable clock for the process and turns its wall times into local calendar fields
 * and runtime dates. Waits pump the calling thread's queue through rt::waitPumping, or through
 * rt::DoEvents when the virtual clock advances itself. The virtual clock's time is a tick counter
 * behind a mutex; moving it wakes the waiters, which compare the tick with their own deadline.
 */
#include "Platform/System/Clock.h"

#include <ctime>
#include <vector>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Convert.h"

namespace sys {

namespace chr = std::chrono;

// ---- Real clock ----

WallTime RealClock::now() const { return chr::system_clock::now(); }

int64_t RealClock::tickMs() const {
  return chr::duration_cast<chr::milliseconds>(chr::steady_clock::now().time_since_epoch()).count();
}

bool RealClock::waitFor(const std::function<bool()>& done, int64_t timeoutMs) {
  // Without a limit, a null condition becomes one that is never true, so the wait does not end by
  // itself.
  if (timeoutMs < 0) return rt::waitPumping(done ? done : [] { return false; });
  return rt::waitPumping(done, chr::steady_clock::now() + chr::milliseconds(timeoutMs));
}

// ---- Virtual clock ----

VirtualClock::VirtualClock(WallTime start) : start_(start) {}

WallTime VirtualClock::defaultStart() {
  // 2024-03-15 10:30:00 UTC.
  return WallTime(chr::seconds(1710498600));
}

WallTime VirtualClock::now() const {
  std::lock_guard lock(mutex_);
  return start_ + chr::milliseconds(tick_);
}

int64_t VirtualClock::tickMs() const {
  std::lock_guard lock(mutex_);
  return tick_;
}

void VirtualClock::advance(int64_t ms) {
  if (ms <= 0) return;
  {
    std::lock_guard lock(mutex_);
    tick_ += ms;
  }
  // Called after the lock is released, since a woken wait reads tickMs(), which takes the same
  // mutex.
  rt::wakeWaiters();
}

void VirtualClock::setAutoAdvance(bool on, int64_t stepMs) {
  std::lock_guard lock(mutex_);
  autoAdvance_ = on;
  stepMs_ = stepMs < 0 ? 0 : stepMs;
}

int VirtualClock::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

bool VirtualClock::waitFor(const std::function<bool()>& done, int64_t timeoutMs) {
  auto holds = [&] { return done && done(); };
  bool autoAdvance;
  int64_t step;
  int64_t deadline;
  {
    std::lock_guard lock(mutex_);
    autoAdvance = autoAdvance_;
    step = stepMs_;
    deadline = tick_ + (timeoutMs < 0 ? 0 : timeoutMs);
    ++waiting_;
  }
  // Takes this thread off the waiting count on every way out, an exception from done() included.
  struct Leave {
    VirtualClock* c;
    ~Leave() {
      std::lock_guard lock(c->mutex_);
      --c->waiting_;
    }
  } leave{this};
  rt::wakeWaiters();  // a test thread may wait for this thread to start waiting

  if (timeoutMs < 0) return rt::waitPumping(done ? done : [] { return false; });

  if (autoAdvance) {
    for (;;) {
      rt::DoEvents();
      if (holds()) return true;
      int64_t now = tickMs();
      if (now >= deadline) return false;
      // The last step is cut to land on the deadline: with 250 ms left and a step of 100, the
      // clock moves 100, 100, then 50. A step of 0 jumps there at once.
      advance(step > 0 ? std::min(step, deadline - now) : deadline - now);
    }
  }
  rt::waitPumping([&] { return holds() || tickMs() >= deadline; });
  // Asked afresh, because the wait also ends at the deadline, where only the condition decides the
  // result.
  return holds();
}

// ---- The process-wide clock ----

namespace {
std::mutex& clockMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Clock>& currentClock() {
  static std::shared_ptr<Clock> c = std::make_shared<RealClock>();
  return c;
}
}  // namespace

Clock& clock() {
  // The lock covers only the lookup; the reference outlives it because setClock() keeps replaced
  // clocks.
  std::lock_guard lock(clockMutex());
  return *currentClock();
}

void setClock(std::shared_ptr<Clock> c) {
  std::lock_guard lock(clockMutex());
  // A replaced clock stays alive: another thread may be inside one of its waits.
  static std::vector<std::shared_ptr<Clock>> retired;
  retired.push_back(std::move(currentClock()));
  currentClock() = c ? std::move(c) : std::make_shared<RealClock>();
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> c) {
  {
    // Released before setClock(), which locks the same non-recursive mutex.
    std::lock_guard lock(clockMutex());
    previous_ = currentClock();
  }
  setClock(std::move(c));
}

ScopedClock::~ScopedClock() { setClock(std::move(previous_)); }

// ---- Local time and the runtime's dates ----

LocalTime toLocal(WallTime t) {
  auto ms = chr::duration_cast<chr::milliseconds>(t.time_since_epoch()).count();
  // Rounds towards minus infinity, so the milliseconds stay within 0 to 999 before 1970 too: -1 ms
  // gives second -1 and 999 ms.
  int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  std::time_t tt = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&tt, &tm);
  LocalTime l;
  l.year = tm.tm_year + 1900;
  l.month = tm.tm_mon + 1;
  l.day = tm.tm_mday;
  l.hour = tm.tm_hour;
  l.minute = tm.tm_min;
  l.second = tm.tm_sec;
  l.millisecond = static_cast<int>(ms - secs * 1000);
  l.weekday = tm.tm_wday + 1;
  return l;
}

WallTime fromLocal(const LocalTime& l) {
  std::tm tm{};
  tm.tm_year = l.year - 1900;
  tm.tm_mon = l.month - 1;
  tm.tm_mday = l.day;
  tm.tm_hour = l.hour;
  tm.tm_min = l.minute;
  tm.tm_sec = l.second;
  tm.tm_isdst = -1;
  std::time_t tt = mktime(&tm);
  return WallTime(chr::seconds(tt)) + chr::milliseconds(l.millisecond);
}

rt::DateValue toDate(WallTime t) {
  // The milliseconds are dropped here, so fromDate() gives back only the whole second.
  LocalTime l = toLocal(t);
  return rt::dateOf(l.year, l.month, l.day, l.hour, l.minute, l.second);
}

WallTime fromDate(rt::DateValue d) {
  rt::DateParts p = rt::partsOf(d);
  return fromLocal(LocalTime{p.year, p.month, p.day, p.hour, p.minute, p.second, 0, p.weekday});
}

double secondsSinceMidnight(WallTime t) {
  LocalTime l = toLocal(t);
  return l.hour * 3600.0 + l.minute * 60.0 + l.second + l.millisecond / 1000.0;
}

}  // namespace sys

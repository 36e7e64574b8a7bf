// A timer: while enabled with a non-zero Interval (milliseconds of the pack's clock),
// its Timer event runs once each time the interval has passed, when the thread
// runs its events (forms::DoEvents, a modal loop). A timer that is late fires once,
// not once per missed interval. In tests the clock is virtual: advance it, then
// run the events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class Timer : public Control {
 public:
  static constexpr bool kTakesFocus = false;
  Timer();
  ~Timer() override;
  std::string typeName() const override { return "Timer"; }

  int32_t Interval() const { return interval_; }
  // Raises 380 for a negative interval; restarts the count.
  void setInterval(int32_t ms);
  void setEnabled(bool enabled) override;

  Event<void()> TimerEvent;  // the Timer event

  // Fires the timers of this thread that are due; returns how many fired.
  static int fireDue();
  // Milliseconds of the clock until the next timer of this thread is due; -1 when
  // no timer runs.
  static int64_t msUntilNextDue();
  // The clock's tick at which the next timer of this thread is due; -1 when no timer
  // runs. It changes whenever a timer starts, stops, restarts or fires.
  static int64_t nextDueTick();

 protected:
  const MemberTable& members() const override;

 private:
  void restart();
  bool running() const;

  int32_t interval_ = 0;
  int64_t due_ = 0;
};

}  // namespace forms

// Who acts while a window is modal. A modal Show hands control to the current
// driver, which returns once the window has ended (hidden or unloaded): the view
// lets a person act; a scripted user runs its queued steps. The default pumps the
// thread's queue and the timers until the window ends.
#pragma once

#include <functional>

namespace forms {

class Form;

class ModalDriver {
 public:
  virtual ~ModalDriver() = default;
  // Returns once ended() holds. May throw (a script that runs out), which unwinds
  // the modal Show.
  virtual void runModal(Form& form, const std::function<bool()>& ended) = 0;
};

ModalDriver& modalDriver();
// Installs a driver for the process (null restores the default); returns the previous one.
ModalDriver* setModalDriver(ModalDriver* driver);

// Runs what is queued to the thread and the timers that are due (the runtime's
// DoEvents as the forms see it).
void DoEvents();

// The loop of a modal window (and of a program whose windows are modeless): runs the
// thread's queue and the timers until ended() holds. Between turns it waits on the
// pack's clock until the next timer is due; a timer that a handler starts, stops or
// restarts meanwhile (from a queued call, or a window's event run by the wait) is
// taken into account at once, so it fires on time.
void runEventsUntil(const std::function<bool()>& ended);

}  // namespace forms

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

}  // namespace forms

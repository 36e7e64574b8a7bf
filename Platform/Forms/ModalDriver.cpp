#include "Platform/Forms/ModalDriver.h"

#include "Platform/Forms/Service.h"
#include "Platform/Forms/Timer.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/System/Clock.h"

namespace forms {
namespace {

// Without a view or a script, the modal window ends only through queued work or a
// timer.
class PumpingDriver : public ModalDriver {
 public:
  void runModal(Form&, const std::function<bool()>& ended) override { runEventsUntil(ended); }
};

ServiceSlot<ModalDriver>& slot() {
  static PumpingDriver fallback;
  static ServiceSlot<ModalDriver> s(fallback);
  return s;
}

}  // namespace

ModalDriver& modalDriver() { return slot().current(); }

ModalDriver* setModalDriver(ModalDriver* driver) { return slot().install(driver); }

void DoEvents() {
  rt::DoEvents();
  Timer::fireDue();
}

void runEventsUntil(const std::function<bool()>& ended) {
  while (!ended()) {
    DoEvents();
    if (ended()) break;
    // The wait ends when the window ends, when the next timer is due, and when the
    // timers' schedule changed while waiting (the bound of this wait is then stale).
    int64_t due = Timer::nextDueTick();
    sys::clock().waitFor([&] { return ended() || Timer::nextDueTick() != due || Timer::msUntilNextDue() == 0; },
                         Timer::msUntilNextDue());
  }
}

}  // namespace forms

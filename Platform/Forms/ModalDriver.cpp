#include "Platform/Forms/ModalDriver.h"

#include "Platform/Forms/Service.h"
#include "Platform/Forms/Timer.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/System/Clock.h"

namespace forms {
namespace {

// Without a view or a script, the modal window ends only through queued work or a
// timer: the loop waits on the pack's clock until the next timer is due (without
// limit when none runs), running the thread's queue meanwhile.
class PumpingDriver : public ModalDriver {
 public:
  void runModal(Form&, const std::function<bool()>& ended) override {
    while (!ended()) {
      DoEvents();
      if (ended()) break;
      sys::clock().waitFor(ended, Timer::msUntilNextDue());
    }
  }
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

}  // namespace forms

#include "Platform/Forms/ModalDriver.h"

#include <chrono>

#include "Platform/Forms/Service.h"
#include "Platform/Forms/Timer.h"
#include "Platform/Runtime/Apartment.h"

namespace forms {
namespace {

// Without a view or a script, the modal window ends only through queued work or a
// timer; the loop looks at the timers every few milliseconds of real time.
class PumpingDriver : public ModalDriver {
 public:
  void runModal(Form&, const std::function<bool()>& ended) override {
    while (!ended()) {
      DoEvents();
      if (ended()) break;
      rt::waitPumping(ended, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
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

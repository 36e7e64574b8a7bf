// The clock of benchmarks that time the pack's own work but not the pauses it
// makes on purpose (seconds between jobs, before renames): a pause, a wait for
// time alone, moves the clock to its end at once; a wait for something to happen
// (a started program to end, a file to change) waits for it in real time, so the
// waiting thread sleeps while the work is done instead of turning round a loop
// of instant time-outs that the benchmark would count as work.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

#include "Platform/Runtime/Apartment.h"
#include "Platform/System/Clock.h"

namespace qorbench {

class PauseSkippingClock : public sys::VirtualClock {
 public:
  bool waitFor(const std::function<bool()>& done, int64_t timeoutMs) override {
    if (!done) {
      rt::DoEvents();
      if (timeoutMs > 0) advance(timeoutMs);
      return false;
    }
    namespace chr = std::chrono;
    const auto start = chr::steady_clock::now();
    const bool held = timeoutMs < 0 ? rt::waitPumping(done)
                                    : rt::waitPumping(done, start + chr::milliseconds(timeoutMs));
    // The clock keeps up with the real time the wait took, so time-outs measured
    // on it still end.
    const int64_t tookMs = chr::duration_cast<chr::milliseconds>(chr::steady_clock::now() - start).count();
    advance(timeoutMs < 0 ? tookMs : std::min(tookMs, timeoutMs));
    return held;
  }
};

}  // namespace qorbench

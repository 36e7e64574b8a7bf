// Real-time bounds for tests that run the Notifier's work on threads of their
// own: a fault that keeps a thread waiting for ever fails the test instead of
// hanging it until the test runner's limit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace notifier::test {

// Whether `done` holds within `bound` of real time.
inline bool holdsWithin(const std::function<bool()>& done,
                        std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Before a join: a thread that has not ended within the bound would keep the
// join from ever returning, so the run ends here as a failure naming it.
inline void requireEndsWithin(const std::function<bool()>& ended, const char* what,
                              std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  if (holdsWithin(ended, bound)) return;
  ADD_FAILURE() << what << " did not end within " << bound.count() << " ms";
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace notifier::test

// One slot per replaceable service of the forms layer (folder dialog, pop-up menus,
// screen metrics, the modal driver): a process-wide current implementation that a
// program or a test installs, and a default that serves until then.
#pragma once

#include <mutex>

namespace forms {

template <class T>
class ServiceSlot {
 public:
  explicit ServiceSlot(T& fallback) : fallback_(fallback) {}

  T& current() {
    std::lock_guard<std::mutex> hold(lock_);
    return installed_ ? *installed_ : fallback_;
  }
  // Installs a service (null restores the default) and returns the one it replaced.
  // The caller keeps the installed service alive while it is installed.
  T* install(T* service) {
    std::lock_guard<std::mutex> hold(lock_);
    T* previous = installed_;
    installed_ = service;
    return previous;
  }

 private:
  std::mutex lock_;
  T& fallback_;
  T* installed_ = nullptr;
};

}  // namespace forms

// Change notification on one folder (not its subfolders): entries created,
// written, touched, removed or renamed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace sys {

enum class WatchResult { Changed, TimedOut, Stopped };

class DirectoryWatch {
 public:
  // Starts watching. A missing folder (or a file) raises 76.
  explicit DirectoryWatch(const std::string& folder);
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // Waits at most timeoutMs of the clock for a change since the last wait
  // returned Changed, running the caller's queue; Stopped as soon as a stop was
  // requested (from any thread).
  WatchResult wait(int64_t timeoutMs);
  void requestStop();
  bool stopRequested() const { return stop_.load(); }

 private:
  void listen();

  int inotify_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> changed_{false};
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace sys

// Change notification on one folder (not its subfolders): entries created,
// written, touched, removed or renamed.
//
// Every watch of a process shares one inotify instance, held while any watch
// lives: a user's instances are few (often 128 for all of that user's programs)
// and a server watches a folder for each workflow. When the kernel refuses a
// watch (the user's instances or watches used up), the watch reads nothing:
// each wait runs its whole timeout, so that the caller looks at the folder after
// every interval, and the process says so once on its error output.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace sys {

enum class WatchResult { Changed, TimedOut, Stopped };

// The longest wait of a watch the kernel refused, when its caller gives no timeout.
inline constexpr int64_t kRefusedWatchWaitMs = 10000;

class SharedInotify;

class DirectoryWatch {
 public:
  // Starts watching. A missing folder (or a file) raises 76; a folder that cannot
  // be read raises its file error.
  explicit DirectoryWatch(const std::string& folder);
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // Waits at most timeoutMs of the clock for a change since the last wait
  // returned Changed, running the caller's queue; Stopped as soon as a stop was
  // requested (from any thread). A refused watch never reports Changed.
  WatchResult wait(int64_t timeoutMs);
  void requestStop();
  bool stopRequested() const { return stop_.load(); }

 private:
  std::shared_ptr<SharedInotify> inotify_;
  int wd_ = -1;  // with inotify_; a watch the kernel refused has neither
  std::atomic<bool> changed_{false};
  std::atomic<bool> stop_{false};
};

}  // namespace sys

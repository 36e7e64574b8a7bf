// Change notification on one folder (not its subfolders): entries created,
// written, touched, removed or renamed. Besides ending a wait, a watch keeps the
// names of the entries that changed, so that its caller can look at those alone
// rather than read the whole folder again.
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
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Apartment;
}

namespace sys {

enum class WatchResult { Changed, TimedOut, Stopped };

// The longest wait of a watch the kernel refused, when its caller gives no timeout.
inline constexpr int64_t kRefusedWatchWaitMs = 10000;

// What changed in a watched folder since its changes were last taken: the names
// of the entries the notifications named, each once, or `all` when they cannot
// say which (the folder itself changed, the kernel's queue overflowed, more
// names than a watch keeps, a watch the kernel refused, the first take).
struct FolderChanges {
  bool all = true;
  std::vector<std::string> names;  // when not `all`
};

// Names a watch keeps between two takes; beyond, it notes that all changed.
inline constexpr size_t kKeptChangedNames = 512;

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

  // The changes noted since the last take (all at the first), noting afresh from
  // now on. Taken after a wait and before the folder is read, so that a change
  // while it is read ends the next wait and is named again.
  FolderChanges takeChanges();

 private:
  friend class SharedInotify;
  // For the listener, under its lock: a change of the entry `name`, or of the
  // folder itself or of what is unknown when `name` is empty; true when it raised
  // the changed flag. Then, once for all the changes it read at once, the
  // listener wakes the thread of the latest wait of each watch it raised.
  bool note(std::string_view name);
  void wakeWaiter();

  std::shared_ptr<SharedInotify> inotify_;
  int wd_ = -1;  // with inotify_; a watch the kernel refused has neither
  std::atomic<bool> changed_{false};
  std::atomic<bool> stop_{false};
  std::mutex notedLock_;                  // guards the three below
  FolderChanges noted_;                   // since the last take
  std::weak_ptr<rt::Apartment> waiter_;   // the thread of the latest wait, woken by a change
};

}  // namespace sys

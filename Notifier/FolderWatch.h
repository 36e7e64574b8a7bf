// A watch thread on one hub folder: waits for a change notification on the folder
// (at most kWatchWaitMs on the clock), then scans it, whether notified or not,
// turn after turn until it is stopped. A notified turn is told which entries
// changed; a turn that ends a whole wait, the turn after one that failed, and a
// turn whose notification cannot name the entries are told that all may have.
// Each watch keeps its own stamps and stop flag, so two notifiers never share
// them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Notifier/WatchScan.h"
#include "Platform/Runtime/Thread.h"
#include "Platform/System/DirectoryWatch.h"

namespace notifier {

// The longest wait of a turn for a change notification.
inline constexpr int64_t kWatchWaitMs = 10000;

class FolderWatch {
 public:
  // One scan of the folder with the watch's stamps, run on the watch thread.
  using Scan = std::function<void(const std::string& folder, StampList& stamps, const sys::FolderChanges& changes)>;

  FolderWatch() = default;
  ~FolderWatch();  // stops
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Stops a watch still running, then starts a thread on `folder`. When the
  // folder is missing the thread ends at once, without a scan. When the kernel
  // refuses change notification (the user's inotify instances used up) every
  // wait runs its whole time, so the folder is scanned every kWatchWaitMs. An
  // exception inside a turn ends that turn only.
  void start(std::string folder, Scan scan);

  // Asks the thread to end, wakes its wait so that the stop takes effect at once,
  // waits until it has ended (running the caller's queue, so that an event the
  // thread is delivering to the caller still reaches it) and forgets the stamps,
  // so that the next start reports every table again. Without a thread it does
  // nothing. Never call it from the watch thread or from inside an event handler
  // of this watch: it would wait for itself.
  void stop();

  bool running() const { return thread_ != nullptr; }

 private:
  void run(const std::string& folder, const Scan& scan);

  std::atomic<bool> stop_{false};
  std::mutex waitLock_;                      // guards waiting_
  sys::DirectoryWatch* waiting_ = nullptr;   // the thread's folder notification while it runs
  StampList stamps_;                         // the thread's alone while it runs
  std::unique_ptr<rt::Thread> thread_;
};

}  // namespace notifier

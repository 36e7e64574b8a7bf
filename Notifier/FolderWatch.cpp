#include "Notifier/FolderWatch.h"

#include "Platform/Runtime/Error.h"

namespace notifier {

FolderWatch::~FolderWatch() { stop(); }

void FolderWatch::start(std::string folder, Scan scan) {
  stop();
  stop_ = false;
  thread_ = std::make_unique<rt::Thread>(
      [this, folder = std::move(folder), scan = std::move(scan)] { run(folder, scan); });
}

void FolderWatch::stop() {
  if (!thread_) return;
  // The flag first: a thread that has not yet published its notification sees
  // it at the top of its first turn; one that has is woken here.
  stop_ = true;
  {
    std::lock_guard hold(waitLock_);
    if (waiting_) waiting_->requestStop();
  }
  thread_->join();
  thread_.reset();
  stamps_.clear();
}

void FolderWatch::run(const std::string& folder, const Scan& scan) {
  rt::preferPromptWakeups();  // a client waits for each turn's events
  std::unique_ptr<sys::DirectoryWatch> notification;
  try {
    notification = std::make_unique<sys::DirectoryWatch>(folder);
  } catch (const rt::Error&) {
    return;  // the folder is missing or cannot be read: the watch ends without a scan
  }
  {
    std::lock_guard hold(waitLock_);
    waiting_ = notification.get();
  }
  bool failed = false;
  while (!stop_) {
    try {
      const sys::WatchResult woken = notification->wait(kWatchWaitMs);
      if (woken == sys::WatchResult::Stopped || stop_) break;
      sys::FolderChanges changes = notification->takeChanges();
      // A timed turn reads everything; so does the turn after a failed one, whose
      // changes were taken and not all looked at.
      if (woken == sys::WatchResult::TimedOut || failed) changes.all = true;
      failed = true;
      scan(folder, stamps_, changes);
      failed = false;
    } catch (...) {
      // The rest of this turn's scan is lost; the next turn scans everything again.
    }
  }
  std::lock_guard hold(waitLock_);
  waiting_ = nullptr;
}

}  // namespace notifier

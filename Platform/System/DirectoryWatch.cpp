#include "Platform/System/DirectoryWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Thread.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileError.h"
#include "Platform/System/FileSystem.h"

namespace sys {

// The process's one inotify instance and the thread that listens to it: it turns
// the notifications of each folder into the changed flags of the watches on that
// folder and wakes the waiting threads, so that a wait needs no polling and
// follows whichever clock is installed.
class SharedInotify {
 public:
  // The instance of this process, made when no watch holds one (a forked child
  // makes its own: its parent reads the inherited one); null with `error` set
  // when the kernel refuses.
  static std::shared_ptr<SharedInotify> ofProcess(int& error);

  SharedInotify(int fd, int wake) : fd_(fd), wake_(wake), listener_([this] { listen(); }) {}
  ~SharedInotify() {
    uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
      // Cannot fail on an eventfd that is far from its limit.
    }
    listener_.join();
    ::close(wake_);
    ::close(fd_);
  }
  SharedInotify(const SharedInotify&) = delete;
  SharedInotify& operator=(const SharedInotify&) = delete;

  // Notes each change in the folder for `watch` from now on; the watch
  // descriptor, or -1 with `error` set. Two watches of one folder share its
  // descriptor.
  int add(const std::string& folder, DirectoryWatch* watch, int& error) {
    // The folder's own removal or rename comes without a name: all may have changed.
    constexpr uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    std::lock_guard hold(mutex_);
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents);
    if (wd < 0) {
      error = errno;
      return -1;
    }
    watches_[wd].push_back(watch);
    return wd;
  }

  void remove(int wd, DirectoryWatch* watch) {
    std::lock_guard hold(mutex_);
    auto it = watches_.find(wd);
    if (it == watches_.end()) return;
    std::erase(it->second, watch);
    if (!it->second.empty()) return;
    ::inotify_rm_watch(fd_, wd);  // fails harmlessly for a folder already gone
    watches_.erase(it);
  }

 private:
  void listen() {
    rt::preferPromptWakeups();  // every change waits for this thread to pass it on
    alignas(inotify_event) char buffer[16 * 1024];
    std::vector<DirectoryWatch*> raised;
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        std::lock_guard hold(mutex_);
        raised.clear();
        // A watch whose flag was already up has been woken for it: the thread
        // that waits finds this change with the earlier one.
        auto note = [&](DirectoryWatch* watch, std::string_view name) {
          if (watch->note(name)) raised.push_back(watch);
        };
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
          if (e->mask & IN_Q_OVERFLOW) {
            // Changes of folders unknown were lost: every watch looks at everything again.
            for (const auto& [wd, watches] : watches_)
              for (DirectoryWatch* watch : watches) note(watch, {});
          } else if (auto it = watches_.find(e->wd); it != watches_.end()) {
            // A name for an entry of the folder; none for the folder itself.
            const std::string_view name = e->len ? std::string_view(e->name, ::strnlen(e->name, e->len)) : "";
            for (DirectoryWatch* watch : it->second) note(watch, name);
          }
        }
        // Only the threads waiting on these folders: a process has many threads
        // that wait, and a change of one folder concerns none of the others.
        for (DirectoryWatch* watch : raised) watch->wakeWaiter();
      }
    }
  }

  const int fd_;
  const int wake_;
  std::mutex mutex_;                                                // guards watches_
  std::unordered_map<int, std::vector<DirectoryWatch*>> watches_;  // by watch descriptor
  std::thread listener_;
};

std::shared_ptr<SharedInotify> SharedInotify::ofProcess(int& error) {
  struct Held {
    std::mutex mutex;
    pid_t owner = 0;
    std::weak_ptr<SharedInotify> instance;
  };
  static Held* held = new Held();  // never destroyed: a watch may end after static destruction
  std::lock_guard hold(held->mutex);
  const pid_t self = ::getpid();
  if (held->owner == self) {
    if (std::shared_ptr<SharedInotify> current = held->instance.lock()) return current;
  }
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    error = errno;
    ::close(fd);
    return nullptr;
  }
  auto made = std::make_shared<SharedInotify>(fd, wake);
  held->owner = self;
  held->instance = made;
  return made;
}

namespace {

// What a person reads when the kernel refuses a watch for want of a shared
// resource; empty for any other failure, which the watch raises.
std::string refusalOf(int error) {
  switch (error) {
    case EMFILE:
      return "the user's inotify instances (fs.inotify.max_user_instances) or the program's open files are used up";
    case ENFILE:
      return "the system's open files are used up";
    case ENOSPC:
      return "the user's inotify watches (fs.inotify.max_user_watches) are used up";
    case ENOMEM:
      return "the kernel has no memory left for it";
    default:
      return {};
  }
}

// Once for each process: a forked child says it again for itself.
void sayOnce(const std::string& refusal) {
  static std::atomic<pid_t> saidBy{0};
  if (saidBy.exchange(::getpid()) == ::getpid()) return;
  std::fprintf(stderr, "Folder changes cannot be watched: %s; folders are read again at intervals instead.\n",
               refusal.c_str());
  std::fflush(stderr);
}

}  // namespace

DirectoryWatch::DirectoryWatch(const std::string& folder) {
  const std::string path = resolvePath(folder);
  if (!folderExists(path)) rt::raise(rt::err::PathNotFound);
  int error = EMFILE;  // what an injected refusal stands for
  if (!faultActive(Fault::RefuseWatch, path)) {
    inotify_ = SharedInotify::ofProcess(error);
    if (inotify_) wd_ = inotify_->add(path, this, error);
    if (wd_ < 0) inotify_.reset();
  }
  if (inotify_) return;
  const std::string refusal = refusalOf(error);
  if (refusal.empty()) raiseFileError(error, FileTarget::Folder);
  sayOnce(refusal);
}

DirectoryWatch::~DirectoryWatch() {
  if (inotify_) inotify_->remove(wd_, this);
}

WatchResult DirectoryWatch::wait(int64_t timeoutMs) {
  if (!inotify_ && timeoutMs < 0) timeoutMs = kRefusedWatchWaitMs;
  {
    // Before the flag is looked at: a change from now on wakes this thread.
    std::lock_guard hold(notedLock_);
    waiter_ = rt::Apartment::current();
  }
  clock().waitFor([this] { return changed_.load() || stop_.load(); }, timeoutMs);
  if (stop_) return WatchResult::Stopped;
  return changed_.exchange(false) ? WatchResult::Changed : WatchResult::TimedOut;
}

FolderChanges DirectoryWatch::takeChanges() {
  std::lock_guard hold(notedLock_);
  FolderChanges taken = std::exchange(noted_, FolderChanges{false, {}});
  if (!inotify_) taken.all = true;  // a refused watch hears nothing
  return taken;
}

bool DirectoryWatch::note(std::string_view name) {
  {
    std::lock_guard hold(notedLock_);
    if (noted_.all) {
      // Already everything.
    } else if (name.empty() || noted_.names.size() >= kKeptChangedNames) {
      noted_ = FolderChanges{};
    } else if (std::find(noted_.names.begin(), noted_.names.end(), name) == noted_.names.end()) {
      noted_.names.emplace_back(name);
    }
  }
  // After the name: a wait that sees the flag finds the name noted.
  return !changed_.exchange(true);
}

void DirectoryWatch::wakeWaiter() {
  std::shared_ptr<rt::Apartment> waiter;
  {
    std::lock_guard hold(notedLock_);
    waiter = waiter_.lock();
  }
  if (waiter) waiter->wake();
}

void DirectoryWatch::requestStop() {
  stop_ = true;
  rt::wakeWaiters();
}

}  // namespace sys

#include "Platform/System/DirectoryWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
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

  // Raises `flag` on each change in the folder from now on; the watch
  // descriptor, or -1 with `error` set. Two watches of one folder share its
  // descriptor.
  int add(const std::string& folder, std::atomic<bool>* flag, int& error) {
    constexpr uint32_t kEvents =
        IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    std::lock_guard hold(mutex_);
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents);
    if (wd < 0) {
      error = errno;
      return -1;
    }
    flags_[wd].push_back(flag);
    return wd;
  }

  void remove(int wd, std::atomic<bool>* flag) {
    std::lock_guard hold(mutex_);
    auto it = flags_.find(wd);
    if (it == flags_.end()) return;
    std::erase(it->second, flag);
    if (!it->second.empty()) return;
    ::inotify_rm_watch(fd_, wd);  // fails harmlessly for a folder already gone
    flags_.erase(it);
  }

 private:
  void listen() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      bool changed = false;
      for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        std::lock_guard hold(mutex_);
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
          auto raise = [&](const std::vector<std::atomic<bool>*>& flags) {
            for (std::atomic<bool>* flag : flags) *flag = true;
            changed = true;
          };
          if (e->mask & IN_Q_OVERFLOW) {
            // Changes of folders unknown were lost: every watch looks again.
            for (const auto& [wd, flags] : flags_) raise(flags);
          } else if (auto it = flags_.find(e->wd); it != flags_.end()) {
            raise(it->second);
          }
        }
      }
      if (changed) rt::wakeWaiters();
    }
  }

  const int fd_;
  const int wake_;
  std::mutex mutex_;                                             // guards flags_
  std::unordered_map<int, std::vector<std::atomic<bool>*>> flags_;  // by watch descriptor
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
    if (inotify_) wd_ = inotify_->add(path, &changed_, error);
    if (wd_ < 0) inotify_.reset();
  }
  if (inotify_) return;
  const std::string refusal = refusalOf(error);
  if (refusal.empty()) raiseFileError(error, FileTarget::Folder);
  sayOnce(refusal);
}

DirectoryWatch::~DirectoryWatch() {
  if (inotify_) inotify_->remove(wd_, &changed_);
}

WatchResult DirectoryWatch::wait(int64_t timeoutMs) {
  if (!inotify_ && timeoutMs < 0) timeoutMs = kRefusedWatchWaitMs;
  clock().waitFor([this] { return changed_.load() || stop_.load(); }, timeoutMs);
  if (stop_) return WatchResult::Stopped;
  return changed_.exchange(false) ? WatchResult::Changed : WatchResult::TimedOut;
}

void DirectoryWatch::requestStop() {
  stop_ = true;
  rt::wakeWaiters();
}

}  // namespace sys

#include "Platform/System/DirectoryWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileError.h"
#include "Platform/System/FileSystem.h"

namespace sys {

DirectoryWatch::DirectoryWatch(const std::string& folder) {
  std::string path = resolvePath(folder);
  if (!folderExists(path)) rt::raise(rt::err::PathNotFound);
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) raiseFileError(errno, FileTarget::Folder);
  constexpr uint32_t kEvents =
      IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
  if (inotify_add_watch(inotify_, path.c_str(), kEvents) < 0) {
    int e = errno;
    ::close(inotify_);
    raiseFileError(e, FileTarget::Folder);
  }
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  // The listener turns notifications into a flag and wakes the waiting threads,
  // so that a wait needs no polling and follows whichever clock is installed.
  listener_ = std::thread([this] { listen(); });
}

DirectoryWatch::~DirectoryWatch() {
  requestStop();
  uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) < 0) {
    // The listener also ends on the stop flag at its next notification.
  }
  listener_.join();
  ::close(wakeFd_);
  ::close(inotify_);
}

void DirectoryWatch::listen() {
  char buf[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      while (::read(inotify_, buf, sizeof buf) > 0) {
      }
      changed_ = true;
      rt::wakeWaiters();
    }
  }
}

WatchResult DirectoryWatch::wait(int64_t timeoutMs) {
  clock().waitFor([this] { return changed_.load() || stop_.load(); }, timeoutMs);
  if (stop_) return WatchResult::Stopped;
  return changed_.exchange(false) ? WatchResult::Changed : WatchResult::TimedOut;
}

void DirectoryWatch::requestStop() {
  stop_ = true;
  rt::wakeWaiters();
}

}  // namespace sys

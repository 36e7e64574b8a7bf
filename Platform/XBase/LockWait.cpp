#include "Platform/XBase/LockWait.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Platform/Runtime/Apartment.h"
#include "Platform/System/Clock.h"

namespace xb {

namespace {

// Does nothing, so it is async-signal-safe and leaves errno alone. Installed
// without SA_RESTART, its one effect is that a blocking lock request on the
// thread it reaches returns EINTR.
void onInterrupt(int) {}

bool handlerIsOurs(int sig) {
  struct sigaction now {};
  return ::sigaction(sig, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == onInterrupt;
}

// SIGRTMIN+5 with the engine's handler, or 0. The handler is installed once (a
// function-local static is initialised once, whichever threads race to it) and
// only over the default disposition: a signal the application handles or ignores
// is never taken over. It is checked again before every wait, since the
// application may take the signal later.
int interruptSignal() {
  static const int installed = [] {
    const int s = SIGRTMIN + 5;
    if (s > SIGRTMAX) return 0;
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) return 0;
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    return ::sigaction(s, &sa, nullptr) == 0 ? s : 0;
  }();
  return installed != 0 && handlerIsOurs(installed) ? installed : 0;
}

// What the caller and its helper share; it lives on the caller's stack, and the
// caller joins the helper before it returns. The mutex orders the helper's end
// against the caller's signals: the caller signals only while `done` is false
// under it, so a signal never goes to a thread that has ended.
struct Waiter {
  int fd = -1;  // the helper's own duplicate of the caller's descriptor
  struct flock request {};
  int sig = 0;
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  LockWaitResult result;
};

void* waitInKernel(void* arg) {
  Waiter& w = *static_cast<Waiter*>(arg);
  // Started with every signal blocked, so that no handler of the application runs
  // here; only the interrupt is let through.
  sigset_t onlyInterrupt;
  sigfillset(&onlyInterrupt);
  sigdelset(&onlyInterrupt, w.sig);
  ::pthread_sigmask(SIG_SETMASK, &onlyInterrupt, nullptr);
  LockWaitResult result;
  // An interrupt that lands before the request is made is caught by the next
  // look at `cancelled`, or by the caller's next signal.
  while (!w.cancelled.load()) {
    if (::fcntl(w.fd, F_OFD_SETLKW, &w.request) == 0) {
      result.granted = true;
      break;
    }
    if (errno != EINTR) {
      result.error = errno;
      break;
    }
  }
  {
    std::lock_guard lock(w.mutex);
    w.result = result;
    w.done = true;
  }
  w.ended.notify_all();
  rt::wakeWaiters();
  return nullptr;
}

// Cancels the helper's request, interrupting it until it has ended, and joins it.
void stop(Waiter& w, pthread_t helper) {
  w.cancelled = true;
  {
    std::unique_lock lock(w.mutex);
    while (!w.done) {
      if (!handlerIsOurs(w.sig)) {
        // The application took the signal during this wait: it is not sent, and the
        // helper ends when the holder releases the lock.
        w.ended.wait(lock, [&] { return w.done; });
        break;
      }
      ::pthread_kill(helper, w.sig);
      w.ended.wait_for(lock, std::chrono::milliseconds(1));
    }
  }
  ::pthread_join(helper, nullptr);
}

}  // namespace

std::optional<LockWaitResult> waitForLock(int fd, const struct flock& request, int64_t boundMs) {
  const int sig = interruptSignal();
  if (sig == 0) return std::nullopt;
  Waiter w;
  w.request = request;
  w.sig = sig;
  // A duplicate shares the open file description, so a lock granted through it is
  // the caller's, and it keeps the description open while the helper uses it.
  w.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (w.fd < 0) return std::nullopt;

  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  pthread_t helper;
  const int started = ::pthread_create(&helper, nullptr, waitInKernel, &w);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (started != 0) {
    ::close(w.fd);
    return std::nullopt;
  }

  const pid_t process = ::getpid();
  try {
    sys::clock().waitFor(
        [&] {
          std::lock_guard lock(w.mutex);
          return w.done;
        },
        boundMs);
  } catch (...) {
    // Work run during the wait failed: the attempt ends with its exception, and a
    // lock granted meanwhile is released, since no caller will record it.
    if (::getpid() == process) {
      stop(w, helper);
      if (w.result.granted) {
        struct flock release = request;
        release.l_type = F_UNLCK;
        ::fcntl(w.fd, F_OFD_SETLK, &release);
      }
    }
    ::close(w.fd);
    throw;
  }
  if (::getpid() != process) {
    // Work run during the wait forked, and this is the child: the helper lives on
    // in the parent only, and a lock it is granted is the parent's to know of.
    ::close(w.fd);
    return LockWaitResult{};
  }
  stop(w, helper);
  ::close(w.fd);
  // A lock granted just as the bound passed stays held and is reported: the
  // caller records it, so none is held that nobody knows of.
  return w.result;
}

}  // namespace xb

#include "Platform/XBase/Locks.h"

#include <fcntl.h>

#include <cerrno>

#include "Platform/System/Clock.h"
#include "Platform/XBase/LockWait.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

struct flock rangeRequest(short type, uint64_t start, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  return fl;
}

bool setLock(int fd, short type, uint64_t start, uint64_t length) {
  struct flock fl = rangeRequest(type, start, length);
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    fail(err::LockRefused, "Lock failed");
  }
  return true;
}

}  // namespace

bool tryLockRange(int fd, uint64_t start, uint64_t length, bool writable) {
  return setLock(fd, writable ? F_WRLCK : F_RDLCK, start, length);
}

bool lockRange(int fd, uint64_t start, uint64_t length, bool writable, const RetryPolicy& policy) {
  const int attempts = policy.attempts < 1 ? 1 : policy.attempts;
  if (!policy.pause) {
    // The bound is time on the process's clock (attempts - 1 times kDefaultPauseMs).
    // A refused lock is waited for in the kernel's queue, which wakes the waiter at
    // the holder's release; where that is not possible it is tried every kPollMs,
    // which still catches some of the free moments of a lock held briefly and often.
    if (tryLockRange(fd, start, length, writable)) return true;
    const int64_t bound = int64_t{attempts - 1} * kDefaultPauseMs;
    if (bound == 0) return false;
    if (const auto waited = waitForLock(fd, rangeRequest(writable ? F_WRLCK : F_RDLCK, start, length), bound)) {
      if (waited->error != 0) fail(err::LockRefused, "Lock failed");
      return waited->granted;
    }
    sys::Clock& clock = sys::clock();
    const int64_t deadline = clock.tickMs() + bound;
    for (;;) {
      clock.pause(kPollMs);
      if (tryLockRange(fd, start, length, writable)) return true;
      if (clock.tickMs() >= deadline) return false;
    }
  }
  for (int attempt = 1;; ++attempt) {
    if (tryLockRange(fd, start, length, writable)) return true;
    if (attempt >= attempts) return false;
    policy.pause(attempt);
  }
}

void unlockRange(int fd, uint64_t start, uint64_t length) { setLock(fd, F_UNLCK, start, length); }

ScopedLock::ScopedLock(int fd, uint64_t start, uint64_t length, bool writable, const RetryPolicy& policy,
                       const char* what)
    : fd_(fd), start_(start), length_(length) {
  if (!lockRange(fd, start, length, writable, policy))
    fail(err::LockRefused, std::string(what) + " is locked by another user");
}

ScopedLock::~ScopedLock() {
  try {
    unlockRange(fd_, start_, length_);
  } catch (...) {
    // Closing the file releases the lock in any case.
  }
}

}  // namespace xb

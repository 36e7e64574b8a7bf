// Waiting for a refused byte-range lock in the kernel's queue of waiters, bounded
// on the process's clock: the waiter wakes the moment the holder releases the
// lock, instead of trying at moments that may all fall while a busy holder has it.
//
// A helper thread makes the blocking request (F_OFD_SETLKW) on a duplicate of the
// descriptor, so the lock it is granted belongs to the caller's open; the caller
// waits for it on sys::clock(), and at the bound interrupts the request with a
// signal whose handler does nothing. The engine installs that handler once, and
// only when the application left the signal alone.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <optional>

namespace xb {

// The outcome of one wait: granted (also when the grant came just as the bound
// passed: the caller then holds the lock and must know it), or not within the bound.
struct LockWaitResult {
  bool granted = false;
  int error = 0;  // errno of a request the kernel failed (neither granted nor timed out)
};

// Waits up to boundMs on the process's clock for `request` (an F_OFD lock request)
// on fd. Nullopt when the process cannot wait this way (the signal belongs to the
// application, or no thread could be started): the caller polls instead.
std::optional<LockWaitResult> waitForLock(int fd, const struct flock& request, int64_t boundMs);

}  // namespace xb

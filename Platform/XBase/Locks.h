// Byte-range locks as FoxPro-style engines place them on a table, held per open
// file description (Linux OFD locks): two opens of one table conflict, whether in
// one process or in two, while one open never conflicts with itself.
//
// The lock bytes lie far beyond any data, so that they never block reading:
// record n locks the byte at kLockBase - n, the table header (the append lock)
// the byte kLockBase, and the whole table the range that covers both.
#pragma once

#include <cstdint>
#include <functional>

namespace xb {

namespace lockpos {
inline constexpr uint64_t kLockBase = 0x7FFFFFFE;
inline constexpr uint64_t kMaxRecords = 0x3FFFFFFD;
inline constexpr uint64_t kTableStart = kLockBase - kMaxRecords;
inline constexpr uint64_t kTableLength = kMaxRecords + 1;
inline constexpr uint64_t record(uint32_t n) { return kLockBase - n; }
inline constexpr uint64_t kHeader = kLockBase;
}  // namespace lockpos

inline constexpr int64_t kDefaultPauseMs = 100;
inline constexpr int64_t kPollMs = 2;

// How long a refused lock is tried again and what happens between tries. The
// pause is injectable so that tests run without real waiting; no attempt loops forever.
struct RetryPolicy {
  int attempts = 50;                       // with a pause: tries in all, at least one
  std::function<void(int attempt)> pause;  // between tries; empty: one try, then a wait in the kernel's
                                           // queue (LockWait.h) of (attempts - 1) x kDefaultPauseMs on the
                                           // process's clock, or tries every kPollMs where it cannot wait so

  static RetryPolicy once() { return RetryPolicy{1, [](int) {}}; }
  static RetryPolicy noDelay(int attempts) { return RetryPolicy{attempts, [](int) {}}; }
};

// One try at a lock of [start, start+length): exclusive when `writable`, else shared
// (a shared lock is all a read-only open can take).
bool tryLockRange(int fd, uint64_t start, uint64_t length, bool writable);
// Tries as the policy says; true when granted.
bool lockRange(int fd, uint64_t start, uint64_t length, bool writable, const RetryPolicy& policy);
void unlockRange(int fd, uint64_t start, uint64_t length);

// Holds a range for one scope (exclusive or shared as above); raises LockRefused
// (naming `what`) when it is not granted.
class ScopedLock {
 public:
  ScopedLock(int fd, uint64_t start, uint64_t length, bool writable, const RetryPolicy& policy, const char* what);
  ~ScopedLock();
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  int fd_;
  uint64_t start_, length_;
};

}  // namespace xb

// Fault injection for tests: failures of the disk that tests cannot produce
// otherwise, since they run as root (permissions refuse root nothing).
//
// A fault applies to a path and everything below it. The file layer checks the
// faults on every operation; code that does its own input and output (the xBase
// engine) calls checkFault before it writes.
#pragma once

#include <string>

namespace sys {

enum class Fault {
  RefuseDelete,    // deleting or moving away a file or folder fails with 75
  DiskFull,        // writing, creating and copying fail with 61; free space is 0
  ReadOnlyFolder,  // creating, writing, deleting and renaming entries fail with 75
  // Writes seem to succeed but cannot be written back, as on a full share or
  // past a quota that the server checks late: only a write-through file
  // (writeFileThrough) sees it, when its flush reports the disk full (61).
  DelayedWriteFails,
  // The close of a write-through file reports an input/output error (57), as a
  // network share does that writes the data back only then.
  CloseFails,
  // Opening a file for reading fails with 70, as for a user without read
  // permission (tests run as root, whom permissions do not stop).
  RefuseRead,
  // The kernel refuses change notification on a folder, as when the user's
  // inotify instances are used up by other programs (DirectoryWatch).
  RefuseWatch,
};

void addFault(Fault fault, const std::string& path);
void removeFault(Fault fault, const std::string& path);
void clearFaults();

// True when `fault` is set for `path` or one of the folders above it.
bool faultActive(Fault fault, const std::string& path);
// Raises the error of `fault` when it is active for `path`.
void checkFault(Fault fault, const std::string& path);

// For tests of a program killed at any moment: the process ends at once
// (_exit(0): nothing flushed, unwound or unlocked) at the `checks`-th check of
// ReadOnlyFolder from now on, which every write, creation, rename and removal of
// the file layer and every write of the xBase engine makes before it acts.
// Negative: never (the default).
void exitAtFaultCheck(int checks);

// A fault for the life of a test scope.
class ScopedFault {
 public:
  ScopedFault(Fault fault, std::string path);
  ~ScopedFault();
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;

 private:
  Fault fault_;
  std::string path_;
};

}  // namespace sys

// Helpers shared by the system layer's tests.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <functional>
#include <string>

#include "Platform/Runtime/Error.h"
#include "Platform/System/Folders.h"

namespace sys::test {

// The runtime error number that f raises; 0 when it raises none.
inline int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

// A fresh private folder for one test, removed with everything in it after.
struct ScratchFolder {
  explicit ScratchFolder(const std::string& prefix) : path(createWorkingFolder(prefix)) {}
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

// Runs check in a forked child as a user the machine does not know (tests run as
// root, which every permission lets through). The child's answer is its exit code:
// 1 when check gave true, 0 when false, 2 when the drop of privileges failed.
inline int runAsUnprivilegedUser(const std::function<bool()>& check) {
  uid_t uid = 50000;
  while (::getpwuid(uid) != nullptr) ++uid;
  pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(2);
    ::_exit(check() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The inotify instances this process holds (each counts against its user's
// budget, often 128 for all of that user's programs).
inline int inotifyInstances() {
  int n = 0;
  std::error_code ignored;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ignored))
    if (std::filesystem::read_symlink(fd.path(), ignored) == "anon_inode:inotify") ++n;
  return n;
}

}  // namespace sys::test

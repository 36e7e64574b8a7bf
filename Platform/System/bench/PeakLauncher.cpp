// Starts a program for a bench, waits for its end and reports the program's own
// peak resident memory. A bench cannot take it from wait4 itself: a process
// started by the bench begins with the bench's memory as its peak (the kernel
// carries the starting process's peak over the exec), so the bench's own size
// would count against every program it measures. This launcher is small and
// fully static, so what it carries over is next to nothing.
//
// peak_launcher <report-fd> <program-path> [arguments...]: the program's maxrss
// in KiB and its exit code (-1 when it was killed or could not start) are
// written to <report-fd> as one line; the launcher ends with the program's code.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int report = std::atoi(argv[1]);
  ::fcntl(report, F_SETFD, FD_CLOEXEC);  // the program does not inherit it
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  int code = -1;
  if (::posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) == 0) {
    while (::wait4(pid, &status, 0, &usage) < 0) {
      if (errno != EINTR) break;
    }
    if (WIFEXITED(status)) code = WEXITSTATUS(status);
  }
  ::dprintf(report, "%ld %d\n", usage.ru_maxrss, code);
  return code < 0 ? 1 : code;
}

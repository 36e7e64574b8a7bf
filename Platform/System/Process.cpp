#include "Platform/System/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileError.h"
#include "Platform/System/FileSystem.h"

extern char** environ;

namespace sys {

namespace {

using Ended = std::function<void(int status)>;

// Waits for `pid` to end and hands its wait status on.
void reap(pid_t pid, const Ended& ended) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ended(status);
}

// The ends of the programs started are waited for by one thread for all of
// them, over a process file descriptor each, so that a start costs no thread of
// its own (a merge of 100 parts starts 99 programs one after the other). The
// reaper is never destroyed: its thread runs until the process ends.
class Reaper {
 public:
  static Reaper& instance() {
    static Reaper* reaper = new Reaper;
    return *reaper;
  }

  // Hands `pid`'s end to the reaper; false where the system gives no process
  // file descriptor, and the caller then waits otherwise.
  bool watch(pid_t pid, Ended ended) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // closed on exec
    if (fd < 0) return false;
    std::lock_guard lock(mutex_);
    if (wake_ < 0) {
      wake_ = ::eventfd(0, EFD_CLOEXEC);
      if (wake_ < 0) {
        ::close(fd);
        return false;
      }
      std::thread([this] { run(); }).detach();
    }
    added_.push_back({pid, fd, std::move(ended)});
    const uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    return true;
  }

 private:
  struct Watched {
    pid_t pid;
    int fd;
    Ended ended;
  };

  void run() {
    std::vector<Watched> watched;
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        for (Watched& w : added_) watched.push_back(std::move(w));
        added_.clear();
      }
      fds.assign(1, pollfd{wake_, POLLIN, 0});
      for (const Watched& w : watched) fds.push_back({w.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR
      if (fds[0].revents) {
        uint64_t count = 0;
        while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
        }
      }
      // From the back, so that the entries still to look at keep their places.
      for (size_t i = watched.size(); i-- > 0;) {
        if (!fds[i + 1].revents) continue;
        ::close(watched[i].fd);
        reap(watched[i].pid, watched[i].ended);
        watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }

  std::mutex mutex_;
  int wake_ = -1;  // an eventfd that tells the thread of new programs
  std::vector<Watched> added_;
};

}  // namespace

std::shared_ptr<Process> Process::start(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty() || argv[0].empty()) rt::raise(rt::err::InvalidCall);
  std::string folder;
  if (!options.currentFolder.empty()) {
    folder = resolvePath(options.currentFolder);
    if (!folderExists(folder)) rt::raise(rt::err::PathNotFound);
  }
  std::string program = argv[0].find('/') != std::string::npos ? resolvePath(argv[0]) : argv[0];

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args[0] = program.data();
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (options.hidden) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) raiseFileError(rc, FileTarget::File);

  // The reaper waits for the end, so that waits are woken at once instead of
  // polling; where it cannot, a thread of this program's own does. Either owns
  // the state it shares with the Process object.
  auto state = std::make_shared<State>();
  Ended ended = [state](int status) {
    state->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    state->finished = true;
    rt::wakeWaiters();
  };
  if (!Reaper::instance().watch(pid, ended)) std::thread([pid, ended] { reap(pid, ended); }).detach();
  return std::shared_ptr<Process>(new Process(pid, std::move(state)));
}

Process::~Process() = default;

bool Process::wait(int64_t timeoutMs) {
  return clock().waitFor([this] { return finished(); }, timeoutMs);
}

void Process::kill() {
  if (!finished()) ::kill(pid_, SIGKILL);
}

}  // namespace sys

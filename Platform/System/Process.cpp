#include "Platform/System/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileError.h"
#include "Platform/System/FileSystem.h"

extern char** environ;

namespace sys {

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

  // A reaper thread waits for the end, so that waits are woken at once instead
  // of polling. It owns the state it shares with the Process object.
  auto state = std::make_shared<State>();
  std::thread([pid, state] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    state->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    state->finished = true;
    rt::wakeWaiters();
  }).detach();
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

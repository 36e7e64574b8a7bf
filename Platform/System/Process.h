// Programs started from the pack: always with an argument vector, never through
// a shell, so no argument can change what is run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sys {

struct ProcessOptions {
  // The program's current folder; empty: the caller's. Missing: 76.
  std::string currentFolder;
  // Hidden: the program gets no input (its standard input is /dev/null), as a
  // program started without a window has none.
  bool hidden = true;
};

class Process {
 public:
  // Starts argv[0] (a path, or a name looked up in PATH) with the rest as its
  // arguments. An empty argv raises 5; a program that does not exist, 53; one
  // that cannot be run, 75.
  static std::shared_ptr<Process> start(const std::vector<std::string>& argv, const ProcessOptions& options = {});

  ~Process();  // does not end the program
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  int pid() const { return pid_; }
  bool finished() const { return state_->finished.load(); }

  // Waits until the program has ended or timeoutMs of the clock have passed (a
  // negative timeout: no limit), running the caller's queue meanwhile; returns
  // finished().
  bool wait(int64_t timeoutMs = -1);

  // The exit code once ended: the program's own, or 128 + the signal that ended
  // it; -1 while it runs.
  int exitCode() const { return state_->exitCode.load(); }

  // Ends the program (SIGKILL).
  void kill();

 private:
  struct State {
    std::atomic<bool> finished{false};
    std::atomic<int> exitCode{-1};
  };
  Process(int pid, std::shared_ptr<State> state) : pid_(pid), state_(std::move(state)) {}

  int pid_;
  std::shared_ptr<State> state_;
};

}  // namespace sys

// The floor of a figure that starts programs: as many starts of an empty, fully
// static program (empty_program, built beside the benches) as the figure makes,
// each started and waited for as plainly as the system allows (posix_spawn,
// waitpid), measured in the same run. On a machine where starting a program is
// dear (a virtual machine whose page tables are kept by its host), the starts
// alone can be most of what a figure measures; the floor says how much.
#pragma once

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/System/bench/RatioReporter.h"

extern char** environ;

namespace qorbench {

inline void emptyProgramStarts(benchmark::State& state, int starts) {
  std::string program = sys::joinPath(sys::parentFolder(sys::runningProgramPath()), "empty_program");
  if (::access(program.c_str(), X_OK) != 0) {
    state.SkipWithError("empty_program is not built");
    return;
  }
  char* argv[] = {program.data(), nullptr};
  for (auto _ : state) {
    const CpuMeter cpu;
    for (int i = 0; i < starts; ++i) {
      pid_t pid = 0;
      if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        state.SkipWithError("empty_program could not be started");
        return;
      }
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    addCpu(state, cpu.elapsedMs());
  }
}

}  // namespace qorbench

// Benchmarks that run the pack beside a reference tool in the same go: the
// console report as usual, then one line per pair that says what was run, what
// it was compared with, the medians of both, their ratio, and the machine's load
// average while each ran, so a change in speed shows against what the machine
// does at that moment. The processor time of the process and its children (the
// counter "cpu_ms", see CpuMeter) is compared too: on a busy machine the wall time
// of work split over many processes mostly measures the scheduler, the processor
// time does not. Other counters both sides of a pair keep (the size of what they
// wrote, their peak memory) are compared the same way.
//
// A benchmark that cannot run (its tool is missing) says why through
// skipUnlessInstalled (or skipMissing); the pair's line then gives that reason.
// One that fails (state.SkipWithError) gives its reason the same way, and the
// bench program then ends with exit code 1.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

extern char** environ;

namespace qorbench {

// Processor time (user and system) of this process and of its ended children.
class CpuMeter {
 public:
  CpuMeter() : start_(now()) {}
  double elapsedMs() const { return now() - start_; }

 private:
  static double now() {
    double ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
      rusage u{};
      getrusage(who, &u);
      for (const timeval& t : {u.ru_utime, u.ru_stime}) ms += t.tv_sec * 1000.0 + t.tv_usec / 1000.0;
    }
    return ms;
  }
  double start_;
};

// Adds the timed part's processor time to the benchmark's "cpu_ms" counter
// (an average per iteration).
inline void addCpu(benchmark::State& state, double ms) {
  state.counters["cpu_ms"] = benchmark::Counter(state.counters["cpu_ms"].value + ms, benchmark::Counter::kAvgIterations);
}

// The executable file `tool` names: a path, or a name looked up in PATH; empty
// when there is none.
inline std::string toolPath(const std::string& tool) {
  if (tool.find('/') != std::string::npos) return ::access(tool.c_str(), X_OK) == 0 ? tool : std::string();
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return dir + "/" + tool;
    start = end + 1;
  }
  return {};
}
inline bool toolInstalled(const std::string& tool) { return !toolPath(tool).empty(); }

// Runs a reference tool (found as toolPath finds it) to its end in `folder`
// (empty: this process's folder), its standard output into the file `output`
// (empty: this process's), waiting for it for real; its exit code (-1 when it could
// not start or was killed) and the peak resident memory in MiB of the largest of it
// and the processes it waited for (their maxrss), its libraries included. The tool
// is started through peak_launcher (built beside the benches), so that this
// process's own size is not counted as the tool's.
struct ToolRun {
  int exitCode = -1;
  double peakMb = 0;
};
inline ToolRun runTool(const std::vector<std::string>& argv, const std::string& folder = {},
                       const std::string& output = {}) {
  const std::string program = argv.empty() ? std::string() : toolPath(argv[0]);
  if (program.empty()) return {};
  std::string launcher = sys::joinPath(sys::parentFolder(sys::runningProgramPath()), "peak_launcher");
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {};
  std::string reportFd = "3";
  std::vector<char*> args = {launcher.data(), reportFd.data(), const_cast<char*>(program.c_str())};
  for (size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
  args.push_back(nullptr);
  // Started as the pack starts programs (posix_spawn), not by copying this
  // process (fork).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], 3);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (!output.empty()) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int started = ::posix_spawn(&pid, launcher.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(report[1]);
  std::string said;
  char buffer[64];
  for (ssize_t n; started == 0 && ((n = ::read(report[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));)
    if (n > 0) said.append(buffer, static_cast<size_t>(n));
  ::close(report[0]);
  if (started != 0) {
    std::fprintf(stderr, "bench: %s could not be started (is it built?)\n", launcher.c_str());
    return {};
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  long maxrssKb = 0;
  int code = -1;
  if (std::sscanf(said.c_str(), "%ld %d", &maxrssKb, &code) != 2) return {};
  return {code, static_cast<double>(maxrssKb) / 1024.0};
}

// Runs `argv` once as a whole process through runTool (standard output into the
// file `output`, empty: this process's), adding its processor time to the
// benchmark's "cpu_ms" and setting its peak memory as "peak_mb"; false, with the
// benchmark failed, when it did not end with exit code 0.
inline bool timeWholeProcess(benchmark::State& state, const std::vector<std::string>& argv,
                             const std::string& output = "/dev/null");

// The reasons given for benchmarks skipped because something is not installed,
// which the report tells apart from failures.
inline std::set<std::string>& missingReasons() {
  static std::set<std::string> reasons;
  return reasons;
}

// Skips the benchmark, with the reason in the report: `what` is not installed.
inline void skipMissing(benchmark::State& state, const std::string& what) {
  const std::string reason = what + " is not installed";
  missingReasons().insert(reason);
  state.SkipWithError(reason.c_str());
}

// Skips the benchmark, with the reason in the report, when `tool` is missing.
// Call before the timed loop; false when skipped.
inline bool skipUnlessInstalled(benchmark::State& state, const std::string& tool) {
  if (toolInstalled(tool)) return true;
  skipMissing(state, tool);
  return false;
}

// What a benchmark runs, in a few words, for the ratio lines (by its name).
inline std::map<std::string, std::string>& descriptions() {
  static std::map<std::string, std::string> what;
  return what;
}
inline void describe(const std::string& benchmarkName, const std::string& what) {
  descriptions()[benchmarkName] = what;
}

// The floor of a benchmark that starts programs: the benchmark of as many starts
// of an empty program, whose figures its ratio line gives beside the reference's.
inline std::map<std::string, std::string>& floors() {
  static std::map<std::string, std::string> floorOf;
  return floorOf;
}
inline void floorOf(const std::string& benchmarkName, const std::string& floorName) {
  floors()[benchmarkName] = floorName;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Each pair: the pack's benchmark and the reference's, by name.
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The median of repetitions where there are several (Google Benchmark's own,
    // or of the rounds registered by alternate), else the one run.
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) {
        skipped_[name] = run.error_message;
        if (!missingReasons().count(run.error_message)) failed_ = true;
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      Measured m;
      m.time = run.GetAdjustedRealTime();
      m.unit = benchmark::GetTimeUnitString(run.time_unit);
      m.median = median;
      for (const auto& [counter, value] : run.counters) m.counters[counter] = value.value;
      m.load = loadAverage();
      if (median) {
        medians_.insert(name);
        measured_[name] = m;
      } else if (!medians_.count(name)) {
        rounds_[name].push_back(m);
        measured_[name] = medianOf(rounds_[name]);
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // On lines of their own, after the table's last colour code.
    std::printf("\n");
    for (const auto& [pack, reference] : pairs_) std::printf("%s\n", line(pack, reference).c_str());
    std::fflush(stdout);
  }

  // Whether a benchmark failed (rather than lacking its tool).
  bool failed() const { return failed_; }

 private:
  struct Measured {
    double time = 0;  // per iteration, in `unit`
    std::string unit;
    bool median = false;
    int rounds = 0;  // alternating rounds the median is of (0: repetitions of one benchmark)
    std::map<std::string, double> counters;
    std::string load;
  };

  // The median of single runs of one benchmark (its time and each counter
  // apart), with the load average of the last.
  static Measured medianOf(const std::vector<Measured>& runs) {
    auto middle = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      const size_t n = v.size();
      return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    Measured m = runs.back();
    m.median = runs.size() > 1;
    m.rounds = static_cast<int>(runs.size());
    std::vector<double> times;
    for (const Measured& r : runs) times.push_back(r.time);
    m.time = middle(times);
    for (auto& [counter, value] : m.counters) {
      std::vector<double> values;
      for (const Measured& r : runs)
        if (const auto c = r.counters.find(counter); c != r.counters.end()) values.push_back(c->second);
      value = middle(values);
    }
    return m;
  }

  // The 1, 5 and 15 minute load averages now.
  static std::string loadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
  }

  static std::string what(const std::string& name) {
    const auto d = descriptions().find(name);
    return d == descriptions().end() ? name : name + " (" + d->second + ")";
  }

  static std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
    return text;
  }

  static std::string compared(const std::string& label, double a, double b, const std::string& unit) {
    std::string s = label + " " + number(a) + unit + " vs " + number(b) + unit;
    if (b > 0) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, " = %.2fx", a / b);
      s += ratio;
    }
    return s;
  }

  std::string line(const std::string& pack, const std::string& reference) const {
    std::string s = "ratio " + what(pack) + " / " + what(reference) + ": ";
    for (const std::string& name : {pack, reference}) {
      const auto skip = skipped_.find(name);
      if (skip != skipped_.end()) return s + "not measured, " + name + " could not run: " + skip->second;
    }
    const auto a = measured_.find(pack);
    const auto b = measured_.find(reference);
    if (a == measured_.end() || b == measured_.end()) return s + "not measured (not run; see --benchmark_filter)";
    const Measured& p = a->second;
    const Measured& r = b->second;
    s += figures(p, r);
    // Beside the reference, the floor of the program starts the figure makes.
    if (const auto f = floors().find(pack); f != floors().end()) {
      const auto floor = measured_.find(f->second);
      if (floor != measured_.end()) s += "; beside " + what(f->second) + ": " + figures(p, floor->second);
      else s += "; its floor " + f->second + " not measured";
    }
    return s + "; load average " + p.load + " (pack), " + r.load + " (reference)";
  }

  // The medians of two benchmarks and their ratios: wall time, and each counter both keep.
  static std::string figures(const Measured& p, const Measured& r) {
    std::string s;
    if (p.median && r.median && p.rounds > 1 && p.rounds == r.rounds)
      s += "medians of " + std::to_string(p.rounds) + " alternating rounds ";
    else
      s += p.median && r.median ? "medians " : "single runs ";
    s += compared("wall", p.time, r.time, " " + p.unit);
    for (const auto& [counter, value] : p.counters) {
      const auto other = r.counters.find(counter);
      if (other == r.counters.end()) continue;
      s += ", " + compared(counter == "cpu_ms" ? "processor" : counter, value, other->second,
                           counter == "cpu_ms" ? " ms" : "");
    }
    return s;
  }

  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, Measured> measured_;
  std::map<std::string, std::string> skipped_;  // why a benchmark did not run
  std::set<std::string> medians_;
  std::map<std::string, std::vector<Measured>> rounds_;  // single runs, in their order
  bool failed_ = false;
};

inline bool timeWholeProcess(benchmark::State& state, const std::vector<std::string>& argv, const std::string& output) {
  const CpuMeter cpu;
  const ToolRun run = runTool(argv, {}, output);
  if (run.exitCode != 0) {
    state.SkipWithError((sys::fileNameOf(argv.empty() ? std::string() : argv[0]) + " failed").c_str());
    return false;
  }
  addCpu(state, cpu.elapsedMs());
  state.counters["peak_mb"] = run.peakMb;
  return true;
}

// Registers benchmarks to run in alternating rounds: `rounds` times each of
// them once in turn (A, B, C, A, B, C...), so that a change in the machine's
// load falls on both sides of a pair alike; the ratio lines take the median of
// each one's rounds. Call before runWithRatios.
using Bench = void (*)(benchmark::State&);
inline void alternate(int rounds, const std::vector<std::pair<std::string, Bench>>& benches) {
  for (int round = 0; round < rounds; ++round)
    for (const auto& [name, fn] : benches)
      benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

// Runs the registered benchmarks with the reporter; the body of a bench's main.
// Returns the program's exit code: 1 when a benchmark failed.
inline int runWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}

}  // namespace qorbench

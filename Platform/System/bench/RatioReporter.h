// Benchmarks that run the pack beside a reference tool in the same go: the
// console report as usual, then the ratio of each pair's times per iteration,
// so a change in speed shows against what the machine does at that moment. The
// processor time of the process and its children (the counter "cpu_ms", see
// CpuMeter) is compared too: on a busy machine the wall time of work split over
// many processes mostly measures the scheduler, the processor time does not.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Each pair: the pack's benchmark and the reference's, by name.
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The median of repetitions where there are several, else the one run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && !medians_.count(run.run_name.function_name))) {
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
        const auto cpu = run.counters.find("cpu_ms");
        if (cpu != run.counters.end()) cpuMs_[run.run_name.function_name] = cpu->second.value;
      }
      if (median) medians_.insert(run.run_name.function_name);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [pack, reference] : pairs_) {
      const auto a = seconds_.find(pack);
      const auto b = seconds_.find(reference);
      if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) {
        std::printf("ratio %s / %s: not measured\n", pack.c_str(), reference.c_str());
        continue;
      }
      std::printf("ratio %s / %s = %.2fx wall time", pack.c_str(), reference.c_str(), a->second / b->second);
      const auto c = cpuMs_.find(pack);
      const auto d = cpuMs_.find(reference);
      if (c != cpuMs_.end() && d != cpuMs_.end() && d->second > 0) std::printf(", %.2fx processor time", c->second / d->second);
      std::printf("\n");
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> seconds_;  // per iteration, in the run's time unit
  std::map<std::string, double> cpuMs_;
  std::set<std::string> medians_;
};

// Runs the registered benchmarks with the reporter; the body of a bench's main.
inline int runWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace qorbench

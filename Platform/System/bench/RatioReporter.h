// Benchmarks that run the pack beside a reference tool in the same go: the
// console report as usual, then the ratio of each pair's times per iteration,
// so a change in speed shows against what the machine does at that moment.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qorbench {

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
      std::printf("ratio %s / %s = %.2fx\n", pack.c_str(), reference.c_str(), a->second / b->second);
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> seconds_;  // per iteration, in the run's time unit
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

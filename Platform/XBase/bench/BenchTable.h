// The tables the xBase benchmarks share: a 100,000-row table shaped like the hub's
// log of active documents with its tags, built once per run in a private folder,
// and a reporter that prints each benchmark's time as a ratio of its reference's.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xbbench {

inline constexpr int kRows = 100000;

// The folder of this run's tables (removed by removeFolder at the end).
const std::string& folder();
void removeFolder();
// A fresh copy of the 100,000-row table (and its index) under `name`; its path.
std::string freshTable(const std::string& name);
// The row values of row i, in the table's field order (as Table::setText reads them).
std::vector<std::string> rowValues(int i);

// Prints the console report, then for each (benchmark, reference) pair the ratio
// of their real times per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> seconds_;
};

}  // namespace xbbench

// The tables the xBase benchmarks share: a 100,000-row table shaped like the hub's
// log of active documents with its tags, built once per run in a private folder.
#pragma once

#include <string>
#include <vector>

namespace xbbench {

inline constexpr int kRows = 100000;

// The folder of this run's tables (removed by removeFolder at the end).
const std::string& folder();
void removeFolder();
// A fresh copy of the 100,000-row table (and its index) under `name`; its path.
std::string freshTable(const std::string& name);
// The index file beside the table at `path`.
std::string indexOf(const std::string& path);
// The row values of row i, in the table's field order (as Table::setText reads them).
std::vector<std::string> rowValues(int i);
// The peak resident memory of this process so far (VmHWM), in MiB. A process
// started by fork and exec has its own from the exec on, unlike the maxrss
// wait4 reports, which keeps the forking process's.
double ownPeakMiB();

}  // namespace xbbench

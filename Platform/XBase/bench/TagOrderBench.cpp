// Reading a 100,000-row table shaped like the hub's log of active documents in
// the order of its SUBMITTAG tag as a client does: a fresh process that opens
// the table, walks it once reading three fields of each record, and ends
// (xbase_tag_walk), beside cat of the table and its index as a whole process,
// and beside the floor of one start of an empty static program. Each side is
// started through peak_launcher, so its peak memory is its own; the runs
// alternate, so the machine's load falls on both sides alike.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/System/bench/RatioReporter.h"
#include "Platform/System/bench/StartFloor.h"
#include "Platform/XBase/bench/BenchTable.h"

namespace xbbench {

const std::string& readTable() {
  static const std::string path = freshTable("ReadDoc");
  return path;
}

void wholeProcess(benchmark::State& state, const std::vector<std::string>& argv) {
  for (auto _ : state)
    if (!qorbench::timeWholeProcess(state, argv)) break;
}

void BM_WalkProcess(benchmark::State& state) {
  const std::string walk = sys::joinPath(sys::parentFolder(sys::runningProgramPath()), "xbase_tag_walk");
  // The tag's filter leaves out the blank tenth of the rows.
  wholeProcess(state, {walk, readTable(), "SUBMITTAG", std::to_string(kRows / 10 * 9), "DOCNAME", "SUBMITTED", "STATUS"});
}

void BM_CatProcess(benchmark::State& state) {
  if (!qorbench::skipUnlessInstalled(state, "cat")) return;
  wholeProcess(state, {"cat", readTable(), indexOf(readTable())});
}

void BM_EmptyStart(benchmark::State& state) { qorbench::emptyProgramStarts(state, 1); }

}  // namespace xbbench

int main(int argc, char** argv) {
  qorbench::describe("BM_WalkProcess",
                     "xbase_tag_walk: a fresh process opening the 100,000-row table and walking it once in SUBMITTAG "
                     "order, three fields read, its start and end included");
  qorbench::describe("BM_CatProcess", "cat of the table and its index to /dev/null, the whole process");
  qorbench::describe("BM_EmptyStart", "the floor: 1 start of an empty static program");
  qorbench::alternate(7, {{"BM_WalkProcess", xbbench::BM_WalkProcess},
                          {"BM_CatProcess", xbbench::BM_CatProcess},
                          {"BM_EmptyStart", xbbench::BM_EmptyStart}});
  qorbench::floorOf("BM_WalkProcess", "BM_EmptyStart");
  const int rc = qorbench::runWithRatios(argc, argv, {{"BM_WalkProcess", "BM_CatProcess"}});
  xbbench::removeFolder();
  return rc;
}

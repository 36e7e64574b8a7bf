// The reading benchmarks' program: each beside its reference, with the ratios of
// their medians and the machine's load average.
#include "Platform/System/bench/RatioReporter.h"
#include "Platform/XBase/bench/BenchTable.h"

int main(int argc, char** argv) {
  qorbench::describe("BM_TagOrder", "100,000 rows in SUBMITTAG order, three fields read, in-process");
  qorbench::describe("BM_RecordOrder", "100,000 rows in record order, one field read, in-process");
  qorbench::describe("BM_FileBytes", "the table file's bytes read through one reused buffer as cat does, in-process");
  const int rc =
      qorbench::runWithRatios(argc, argv, {{"BM_TagOrder", "BM_FileBytes"}, {"BM_RecordOrder", "BM_FileBytes"}});
  xbbench::removeFolder();
  return rc;
}

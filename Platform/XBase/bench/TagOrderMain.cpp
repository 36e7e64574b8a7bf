// The reading benchmarks' program: each beside its reference, with the ratios.
#include <benchmark/benchmark.h>

#include "Platform/XBase/bench/BenchTable.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  xbbench::RatioReporter reporter({{"BM_TagOrder", "BM_FileBytes"}, {"BM_RecordOrder", "BM_FileBytes"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  xbbench::removeFolder();
  return 0;
}

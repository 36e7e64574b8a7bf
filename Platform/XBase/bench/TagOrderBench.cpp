// Reading a 100,000-row table shaped like the hub's log of active documents in
// the order of its SUBMITTAG tag and in record order, against reading the same
// file's bytes through one reused buffer as cat does; the peak memory of a child
// process doing each once is printed beside the times (counter peak_MiB).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>

#include "Platform/System/bench/RatioReporter.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/bench/BenchTable.h"

namespace {

const std::string& readTable() {
  static const std::string path = xbbench::freshTable("ReadDoc");
  return path;
}

// Reads the file through one reused buffer, as cat does; the bytes it read.
int64_t catFile(const std::string& path) {
  static char buffer[128 * 1024];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  int64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) total += n;
  ::close(fd);
  return total;
}

int64_t walkInTagOrder(const std::string& path);

// A run of this program that does one piece of work and ends: XBASE_BENCH_ONCE
// names it ("cat" or "walk") and XBASE_BENCH_TABLE the table. Checked before the
// benchmarks start, so that the run measures a fresh process.
const bool kOnce = [] {
  const char* what = std::getenv("XBASE_BENCH_ONCE");
  const char* path = std::getenv("XBASE_BENCH_TABLE");
  if (!what || !path) return false;
  if (std::string(what) == "cat") catFile(path);
  else walkInTagOrder(path);
  // The peak of this process's own memory on standard output.
  std::printf("%.3f", xbbench::ownPeakMiB());
  std::fflush(stdout);
  std::_Exit(0);
}();

// The peak resident memory (MiB) of a fresh run of this program doing `what` once.
double childPeakMiB(const char* what, const std::string& path) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("XBASE_BENCH_ONCE", what, 1);
    ::setenv("XBASE_BENCH_TABLE", path.c_str(), 1);
    ::execl("/proc/self/exe", "xbase_bench", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atof(text.c_str());
}

// The reference: the file's bytes, as cat reads them.
void BM_FileBytes(benchmark::State& state) {
  const std::string& path = readTable();
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    const int64_t bytes = catFile(path);
    qorbench::addCpu(state, cpu.elapsedMs());
    benchmark::DoNotOptimize(bytes);
    state.SetBytesProcessed(state.bytes_processed() + bytes);
  }
  state.counters["peak_MiB"] = childPeakMiB("cat", path);
}
BENCHMARK(BM_FileBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// One walk in SUBMITTAG order reading three fields of each record; the rows walked.
int64_t walkInTagOrder(const std::string& path) {
  auto t = xb::Table::open(path);
  t->selectTag(t->tag("SUBMITTAG"));
  const int doc = t->fieldIndex("DOCNAME"), submitted = t->fieldIndex("SUBMITTED"), status = t->fieldIndex("STATUS");
  int64_t rows = 0;
  for (bool on = t->top(); on; on = t->skip(), ++rows) {
    benchmark::DoNotOptimize(t->getText(doc));
    benchmark::DoNotOptimize(t->getNumber(submitted));
    benchmark::DoNotOptimize(t->getInteger(status));
  }
  return rows;
}

void BM_TagOrder(benchmark::State& state) {
  const std::string& path = readTable();
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    state.counters["rows"] = static_cast<double>(walkInTagOrder(path));
    qorbench::addCpu(state, cpu.elapsedMs());
  }
  // Peak memory of a process that opens the table and walks it once (goal: at most 16 MiB).
  state.counters["peak_MiB"] = childPeakMiB("walk", path);
}
BENCHMARK(BM_TagOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RecordOrder(benchmark::State& state) {
  const std::string& path = readTable();
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    auto t = xb::Table::open(path);
    const int doc = t->fieldIndex("DOCNAME");
    for (bool on = t->top(); on; on = t->skip()) benchmark::DoNotOptimize(t->getText(doc));
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}
BENCHMARK(BM_RecordOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

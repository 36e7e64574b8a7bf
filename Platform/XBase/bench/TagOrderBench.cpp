// Reading a 100,000-row table shaped like the hub's log of active documents in
// the order of its SUBMITTAG tag and in record order, against reading the same
// file's bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "Platform/XBase/Table.h"
#include "Platform/XBase/bench/BenchTable.h"

namespace {

const std::string& readTable() {
  static const std::string path = xbbench::freshTable("ReadDoc");
  return path;
}

void BM_FileBytes(benchmark::State& state) {
  const std::string& path = readTable();
  std::string bytes(std::filesystem::file_size(path), '\0');  // allocated once: the reading is measured
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(bytes.size()));
  }
}
BENCHMARK(BM_FileBytes)->Unit(benchmark::kMillisecond);

void BM_TagOrder(benchmark::State& state) {
  const std::string& path = readTable();
  for (auto _ : state) {
    auto t = xb::Table::open(path);
    t->selectTag(t->tag("SUBMITTAG"));
    const int doc = t->fieldIndex("DOCNAME"), submitted = t->fieldIndex("SUBMITTED"), status = t->fieldIndex("STATUS");
    int64_t rows = 0;
    for (bool on = t->top(); on; on = t->skip(), ++rows) {
      benchmark::DoNotOptimize(t->getText(doc));
      benchmark::DoNotOptimize(t->getNumber(submitted));
      benchmark::DoNotOptimize(t->getInteger(status));
    }
    state.counters["rows"] = static_cast<double>(rows);
  }
}
BENCHMARK(BM_TagOrder)->Unit(benchmark::kMillisecond);

void BM_RecordOrder(benchmark::State& state) {
  const std::string& path = readTable();
  for (auto _ : state) {
    auto t = xb::Table::open(path);
    const int doc = t->fieldIndex("DOCNAME");
    for (bool on = t->top(); on; on = t->skip()) benchmark::DoNotOptimize(t->getText(doc));
  }
}
BENCHMARK(BM_RecordOrder)->Unit(benchmark::kMillisecond);

}  // namespace

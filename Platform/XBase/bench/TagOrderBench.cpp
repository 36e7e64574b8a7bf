// Reading a 100,000-row table shaped like the hub's log of active documents in
// the order of its SUBMITTAG tag, against reading the same file's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/XBase/Fixture.h"

namespace {

constexpr int kRows = 100000;

// Built once, in a private temporary folder that main removes at the end.
const std::string& tablePath() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "xbase-bench-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    xb::TableFixture f({{"DOCNAME", 'C', 240}, {"SUBMITTER", 'C', 32}, {"WORKFLOW", 'C', 240}, {"MACHINE", 'C', 17},
                        {"START", 'N', 19, 8}, {"FINISH", 'N', 19, 8}, {"SUBMITTED", 'N', 19, 8}, {"STATUS", 'N', 5},
                        {"ERRORS", 'C', 240}});
    for (int i = 0; i < kRows; ++i) {
      if (i % 10 == 9) {
        f.blankRow();
        continue;
      }
      const std::string n = std::to_string((i * 7919) % kRows);
      f.row({"DOC" + n, "user", "WF" + std::to_string(i % 7), "PC" + std::to_string(i % 13), "45000.5", "",
             std::to_string(45000 + (i * 7919) % kRows) + ".125", "255", ""});
    }
    f.tag("SUBMITTAG", "SUBMITTED", "SUBMITTED > 0")
        .tag("DOCTAG", "DOCNAME")
        .tag("WFTAG", "WORKFLOW")
        .tag("BLANK", "MACHINE", "MACHINE = '       '")
        .write(dir + "/ActiveDoc.DBF");
    return dir + "/ActiveDoc.DBF";
  }();
  return path;
}

void BM_FileBytes(benchmark::State& state) {
  const std::string& path = tablePath();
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
  const std::string& path = tablePath();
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
  const std::string& path = tablePath();
  for (auto _ : state) {
    auto t = xb::Table::open(path);
    const int doc = t->fieldIndex("DOCNAME");
    for (bool on = t->top(); on; on = t->skip()) benchmark::DoNotOptimize(t->getText(doc));
  }
}
BENCHMARK(BM_RecordOrder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(tablePath()).parent_path(), ec);
  return 0;
}

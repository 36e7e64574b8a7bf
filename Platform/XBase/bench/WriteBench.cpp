// Appending and changing 1,000 rows of the 100,000-row table with three tags,
// against sqlite3 inserting the same rows into a table with three indexes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "Platform/XBase/Table.h"
#include "Platform/XBase/bench/BenchTable.h"

namespace {

constexpr int kWrites = 1000;

void BM_Append1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = xb::Table::open(xbbench::freshTable("WriteDoc"));
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) {
      t->append();
      const std::vector<std::string> values = xbbench::rowValues(xbbench::kRows + i);
      for (size_t f = 0; f < values.size(); ++f) t->setText(static_cast<int>(f), values[f]);
      t->flush();
    }
  }
}
BENCHMARK(BM_Append1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Change1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = xb::Table::open(xbbench::freshTable("WriteDoc"));
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) {
      t->go(static_cast<uint32_t>(1 + (i * 7919) % xbbench::kRows));
      const std::vector<std::string> values = xbbench::rowValues(xbbench::kRows + i);
      // Every change is written: a row without values blanks the record (its keys go blank).
      if (values.empty()) t->blank();
      for (size_t f = 0; f < values.size(); ++f) t->setText(static_cast<int>(f), values[f]);
      t->flush();
    }
  }
}
BENCHMARK(BM_Change1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// The reference: 100,000 rows in an indexed table, then 1,000 more inserted one
// statement (and one implicit transaction, synced to disk as a table write is not) at a time.
void BM_SqliteInsert1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = xbbench::folder() + "/reference.sqlite";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db, "PRAGMA synchronous=OFF");
    exec(db,
         "CREATE TABLE activedoc(docname TEXT, submitter TEXT, workflow TEXT, machine TEXT, start REAL, finish REAL, "
         "submitted REAL, status INTEGER, errors TEXT)");
    exec(db, "CREATE INDEX submittag ON activedoc(submitted) WHERE submitted > 0");
    exec(db, "CREATE INDEX doctag ON activedoc(docname)");
    exec(db, "CREATE INDEX wftag ON activedoc(workflow)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO activedoc VALUES(?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    auto add = [&](int i) {
      std::vector<std::string> v = xbbench::rowValues(i);
      v.resize(9);
      for (int f = 0; f < 9; ++f) sqlite3_bind_text(insert, f + 1, v[static_cast<size_t>(f)].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    };
    exec(db, "BEGIN");
    for (int i = 0; i < xbbench::kRows; ++i) add(i);
    exec(db, "COMMIT");
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) add(xbbench::kRows + i);
    state.PauseTiming();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteInsert1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  xbbench::RatioReporter reporter({{"BM_TagOrder", "BM_FileBytes"},
                                   {"BM_RecordOrder", "BM_FileBytes"},
                                   {"BM_Append1000/iterations:3", "BM_SqliteInsert1000/iterations:3"},
                                   {"BM_Change1000/iterations:3", "BM_SqliteInsert1000/iterations:3"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  xbbench::removeFolder();
  return 0;
}

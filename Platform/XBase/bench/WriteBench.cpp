// Writes to indexed tables beside sqlite3 doing the same, each write committed on
// its own (autocommit; sqlite3 with synchronous=OFF, as the engine does not sync
// either):
// - 100,000 appends in key order to an empty table with a 240-character tag and
//   three others, beside sqlite3 inserting the same rows into a table with the
//   same four indexes. Each side runs as a whole process of its own (this program
//   started again), so its peak memory is its own; the times of its first and
//   last 10,000 appends show whether a write costs more as the table grows, and
//   the 240-character tag's depth is printed beside its depth built whole;
// - 1,000 changes of one indexed field (DOCNAME, a 240-character tag) of rows of a
//   100,000-row table with three tags, beside sqlite3 updating the same indexed
//   column of the same rows by rowid, in this process on both sides.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/System/bench/RatioReporter.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/bench/BenchTable.h"

namespace {

constexpr int kAppends = 100000;
constexpr int kSlice = 10000;  // the first and last appends timed on their own
constexpr int kChanges = 1000;

// Row i of the appends: the document names arrive in key order.
struct Row {
  std::string doc, workflow, submitted, status;
};
Row appendRow(int i) {
  char doc[32];
  std::snprintf(doc, sizeof doc, "DOC%09d", i);
  return {doc, "WF" + std::to_string(i % 7), std::to_string(45000 + i / 100) + ".125", std::to_string(i % 5)};
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// What a run of the appends reports: the milliseconds of its first and last
// 10,000 appends, and the process's peak memory.
struct AppendResult {
  double firstMs = 0, lastMs = 0, peakMiB = 0;
};

// Runs `append(i)` for every row, timing the first and last slices.
template <typename Append>
AppendResult timedAppends(Append append) {
  using Clock = std::chrono::steady_clock;
  AppendResult r;
  Clock::time_point sliceStart;
  for (int i = 0; i < kAppends; ++i) {
    if (i == 0 || i == kAppends - kSlice) sliceStart = Clock::now();
    append(i);
    if (i + 1 == kSlice || i + 1 == kAppends) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sliceStart).count();
      (i + 1 == kSlice ? r.firstMs : r.lastMs) = ms;
    }
  }
  return r;
}

size_t depthOfTag = 0, wholeDepthOfTag = 0;

// The depth of DOCTAG after the appends and its depth built whole, read by this
// process (reading every key takes memory of its own, not the appends' process's).
void measureDepth(const std::string& folder) {
  auto t = xb::Table::open(folder + "/Appends.DBF");
  const xb::File cdx = xb::File::openShared(folder + "/Appends.CDX");
  const xb::PageSource source = [&cdx](uint64_t offset, size_t length) { return cdx.readAt(offset, length); };
  for (const xb::TagInfo& info : xb::readDirectory(source, cdx.size()))
    if (info.name == "DOCTAG") {
      depthOfTag = xb::tagDepth(source, cdx.size(), info.header, ' ');
      wholeDepthOfTag = xb::wholeDepth(t->tagKeys(t->tag("DOCTAG")), info.header.keyLength, ' ');
    }
}

AppendResult engineAppends(const std::string& folder) {
  const std::string path = folder + "/Appends.DBF";
  auto t = xb::Table::create(path, {{"DOCNAME", 'C', 240}, {"WORKFLOW", 'C', 32}, {"SUBMITTED", 'N', 19, 8},
                                    {"STATUS", 'N', 5}});
  t->createTag(xb::TagDef{"DOCTAG", "DOCNAME", ""});
  t->createTag(xb::TagDef{"WFTAG", "WORKFLOW", ""});
  t->createTag(xb::TagDef{"SUBMITTAG", "SUBMITTED", "SUBMITTED > 0"});
  t->createTag(xb::TagDef{"STATUSTAG", "STATUS", ""});
  const AppendResult r = timedAppends([&](int i) {
    const Row row = appendRow(i);
    t->append();
    t->setText(0, row.doc);
    t->setText(1, row.workflow);
    t->setText(2, row.submitted);
    t->setText(3, row.status);
    t->flush();
  });
  t->close();
  return r;
}

AppendResult sqliteAppends(const std::string& folder) {
  const std::string path = folder + "/appends.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  exec(db, "PRAGMA synchronous=OFF");
  exec(db, "CREATE TABLE appends(docname TEXT, workflow TEXT, submitted REAL, status INTEGER)");
  exec(db, "CREATE INDEX doctag ON appends(docname)");
  exec(db, "CREATE INDEX wftag ON appends(workflow)");
  exec(db, "CREATE INDEX submittag ON appends(submitted) WHERE submitted > 0");
  exec(db, "CREATE INDEX statustag ON appends(status)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO appends VALUES(?,?,?,?)", -1, &insert, nullptr);
  const AppendResult r = timedAppends([&](int i) {
    // One statement, one implicit transaction.
    const Row row = appendRow(i);
    sqlite3_bind_text(insert, 1, row.doc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, row.workflow.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, row.submitted.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, row.status.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  });
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return r;
}

// A run of this program that does the appends of one side and ends:
// XBASE_WRITE_ONCE names the side ("engine" or "sqlite") and XBASE_WRITE_FOLDER
// the folder, whose file "result" receives the AppendResult.
constexpr const char* kOnceVariable = "XBASE_WRITE_ONCE";
constexpr const char* kFolderVariable = "XBASE_WRITE_FOLDER";

[[noreturn]] void appendOnce(const std::string& side, const std::string& folder) {
  AppendResult r = side == "engine" ? engineAppends(folder) : sqliteAppends(folder);
  r.peakMiB = xbbench::ownPeakMiB();
  std::ofstream(folder + "/result") << r.firstMs << ' ' << r.lastMs << ' ' << r.peakMiB << '\n';
  std::exit(0);
}

// One side's appends in a fresh process of their own, with its counters.
void appendsInProcess(benchmark::State& state, const char* side) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = xbbench::folder() + "/appends";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    ::setenv(kOnceVariable, side, 1);
    ::setenv(kFolderVariable, folder.c_str(), 1);
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    const qorbench::ToolRun run = qorbench::runTool({sys::runningProgramPath()});
    qorbench::addCpu(state, cpu.elapsedMs());
    state.PauseTiming();
    ::unsetenv(kOnceVariable);
    AppendResult r;
    std::ifstream(folder + "/result") >> r.firstMs >> r.lastMs >> r.peakMiB;
    if (run.exitCode != 0 || r.lastMs <= 0) {
      state.SkipWithError("the appends' process failed");
      break;
    }
    state.counters["peak_MiB"] = r.peakMiB;
    state.counters["first10k_ms"] = r.firstMs;
    state.counters["last10k_ms"] = r.lastMs;
    state.counters["last_per_first"] = r.lastMs / r.firstMs;
    if (std::string(side) == "engine") measureDepth(folder);
    state.ResumeTiming();
  }
}

void BM_Append100000InKeyOrder(benchmark::State& state) { appendsInProcess(state, "engine"); }
void BM_SqliteAppend100000InKeyOrder(benchmark::State& state) { appendsInProcess(state, "sqlite"); }

// The rows changed and the new name each gets.
uint32_t changedRow(int i) { return static_cast<uint32_t>(1 + (i * 7919) % xbbench::kRows); }
std::string newName(int i) { return "DOC" + std::to_string(xbbench::kRows + i); }

void BM_Change1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = xb::Table::open(xbbench::freshTable("WriteDoc"));
    const int doc = t->fieldIndex("DOCNAME");
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    for (int i = 0; i < kChanges; ++i) {
      t->go(changedRow(i));
      t->setText(doc, newName(i));
      t->flush();
    }
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

// The reference: the same 100,000 rows and indexes, then 1,000 UPDATEs of the
// indexed column, one statement (and one implicit transaction) each.
void BM_SqliteUpdate1000(benchmark::State& state) {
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
    exec(db, "BEGIN");
    for (int i = 0; i < xbbench::kRows; ++i) {
      std::vector<std::string> v = xbbench::rowValues(i);
      v.resize(9);
      for (int f = 0; f < 9; ++f) sqlite3_bind_text(insert, f + 1, v[static_cast<size_t>(f)].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(insert);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE activedoc SET docname=? WHERE rowid=?", -1, &update, nullptr);
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    for (int i = 0; i < kChanges; ++i) {
      const std::string name = newName(i);
      sqlite3_bind_text(update, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(update, 2, changedRow(i));
      if (sqlite3_step(update) != SQLITE_DONE) std::abort();
      sqlite3_reset(update);
    }
    qorbench::addCpu(state, cpu.elapsedMs());
    state.PauseTiming();
    sqlite3_finalize(update);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

#define WRITE_BENCH(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
WRITE_BENCH(BM_Append100000InKeyOrder);
WRITE_BENCH(BM_SqliteAppend100000InKeyOrder);
WRITE_BENCH(BM_Change1000);
WRITE_BENCH(BM_SqliteUpdate1000);

}  // namespace

int main(int argc, char** argv) {
  if (const char* side = std::getenv(kOnceVariable)) appendOnce(side, std::getenv(kFolderVariable));
  qorbench::describe("BM_Append100000InKeyOrder",
                     "100,000 appends in key order, four tags, each its own write, a whole process");
  qorbench::describe("BM_SqliteAppend100000InKeyOrder",
                     "sqlite3 inserting the same rows, four indexes, autocommit, synchronous=OFF, a whole process");
  qorbench::describe("BM_Change1000", "1,000 changes of the 240-character tag's field of a 100,000-row table with "
                                      "three tags, each its own write, in-process");
  qorbench::describe("BM_SqliteUpdate1000", "sqlite3 UPDATE of the same indexed column of the same rows by rowid, "
                                            "three indexes, autocommit, synchronous=OFF, in-process");
  const int rc = qorbench::runWithRatios(argc, argv,
                                         {{"BM_Append100000InKeyOrder", "BM_SqliteAppend100000InKeyOrder"},
                                          {"BM_Change1000", "BM_SqliteUpdate1000"}});
  if (depthOfTag > 0)
    std::printf("depth of DOCTAG after %d appends in key order: %zu levels (built whole: %zu)\n", kAppends, depthOfTag,
                wholeDepthOfTag);
  xbbench::removeFolder();
  return rc;
}

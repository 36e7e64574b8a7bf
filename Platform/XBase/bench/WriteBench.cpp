// Writes to indexed tables beside sqlite3 writing the same rows to a table with the
// same indexes, each write committed on its own (sqlite3 with synchronous=OFF, as
// the engine does not sync either):
// - 100,000 appends in key order to an empty table with a 240-character tag and
//   three others; afterwards the depth of the 240-character tag is printed beside
//   the depth the same keys get when the tag is built whole;
// - 1,000 changes to rows of the 100,000-row table with three tags.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "Platform/System/bench/RatioReporter.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/bench/BenchTable.h"

namespace {

constexpr int kAppends = 100000;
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

size_t depthOfTag = 0, wholeDepthOfTag = 0;

void measureDepth(const std::string& cdxPath, xb::Table& t) {
  const xb::File cdx = xb::File::openShared(cdxPath);
  const xb::PageSource source = [&cdx](uint64_t offset, size_t length) { return cdx.readAt(offset, length); };
  for (const xb::TagInfo& info : xb::readDirectory(source, cdx.size()))
    if (info.name == "DOCTAG") {
      depthOfTag = xb::tagDepth(source, cdx.size(), info.header, ' ');
      wholeDepthOfTag = xb::wholeDepth(t.tagKeys(t.tag("DOCTAG")), info.header.keyLength, ' ');
    }
}

void BM_Append100000InKeyOrder(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = xbbench::folder() + "/Appends.DBF";
    auto t = xb::Table::create(path, {{"DOCNAME", 'C', 240}, {"WORKFLOW", 'C', 32}, {"SUBMITTED", 'N', 19, 8},
                                      {"STATUS", 'N', 5}});
    t->createTag(xb::TagDef{"DOCTAG", "DOCNAME", ""});
    t->createTag(xb::TagDef{"WFTAG", "WORKFLOW", ""});
    t->createTag(xb::TagDef{"SUBMITTAG", "SUBMITTED", "SUBMITTED > 0"});
    t->createTag(xb::TagDef{"STATUSTAG", "STATUS", ""});
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    for (int i = 0; i < kAppends; ++i) {
      const Row r = appendRow(i);
      t->append();
      t->setText(0, r.doc);
      t->setText(1, r.workflow);
      t->setText(2, r.submitted);
      t->setText(3, r.status);
      t->flush();
    }
    qorbench::addCpu(state, cpu.elapsedMs());
    state.PauseTiming();
    measureDepth(xbbench::folder() + "/Appends.CDX", *t);
    t->close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Append100000InKeyOrder)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(false);

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void BM_SqliteAppend100000InKeyOrder(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = xbbench::folder() + "/appends.sqlite";
    std::remove(path.c_str());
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
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    for (int i = 0; i < kAppends; ++i) {
      // One statement, one implicit transaction.
      const Row r = appendRow(i);
      sqlite3_bind_text(insert, 1, r.doc.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, r.workflow.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, r.submitted.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, r.status.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    qorbench::addCpu(state, cpu.elapsedMs());
    state.PauseTiming();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteAppend100000InKeyOrder)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(false);

void BM_Change1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = xb::Table::open(xbbench::freshTable("WriteDoc"));
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    for (int i = 0; i < kChanges; ++i) {
      t->go(static_cast<uint32_t>(1 + (i * 7919) % xbbench::kRows));
      const std::vector<std::string> values = xbbench::rowValues(xbbench::kRows + i);
      // Every change is written: a row without values blanks the record (its keys go blank).
      if (values.empty()) t->blank();
      for (size_t f = 0; f < values.size(); ++f) t->setText(static_cast<int>(f), values[f]);
      t->flush();
    }
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}
BENCHMARK(BM_Change1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The reference: 100,000 rows in an indexed table, then 1,000 more inserted one
// statement (and one implicit transaction) at a time.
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
    const qorbench::CpuMeter cpu;
    for (int i = 0; i < kChanges; ++i) add(xbbench::kRows + i);
    qorbench::addCpu(state, cpu.elapsedMs());
    state.PauseTiming();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteInsert1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  qorbench::runWithRatios(argc, argv,
                          {{"BM_Append100000InKeyOrder", "BM_SqliteAppend100000InKeyOrder"},
                           {"BM_Change1000", "BM_SqliteInsert1000"}});
  if (depthOfTag > 0)
    std::printf("depth of DOCTAG after %d appends in key order: %zu levels (built whole: %zu)\n", kAppends, depthOfTag,
                wholeDepthOfTag);
  xbbench::removeFolder();
  return 0;
}

// The hub's log of active documents (SYSTEMLOG/ActiveDoc.DBF, as the hub server
// writes it, with its four tags) at 100,000 rows, read and written through the xBase
// engine, each beside a reference in the same run:
// - all rows in SUBMITTAG order (what the Notifier's lookups walk) beside reading the
//   file's bytes as cat does (itself beside cat run over the file), and beside
//   python3-dbfread reading every row (record order, its only one; the
//   interpreter's start is part of its time);
// - 20 rows appended, and 20 rows blanked for reuse as the hub server frees them
//   (the engine keeps the four tags up to date on each), beside python3-dbf doing
//   the same to the table file alone (it keeps no index).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/bench/RatioReporter.h"
#include "Platform/XBase/Table.h"

namespace {

namespace hub = folvex::hub;
constexpr int kRows = 100000;
constexpr int kWrites = 20;
// Debian's interpreter, where python3-dbf and python3-dbfread are installed.
constexpr const char* kPython = "/usr/bin/python3";

const std::string& benchFolder() {
  static const std::string folder = sys::createWorkingFolder("activedoc-bench");
  return folder;
}

void fillRow(xb::Table& t, int i) {
  t.setText(hub::D_DOCNAME, "OC" + std::to_string(i));
  t.setText(hub::D_SUBMITTER, "ZUDRUNNER");
  t.setText(hub::D_WORKFLOW, "WF" + std::to_string(i % 5));
  t.setText(hub::D_MACHINE, "HUBPC");
  t.setNumber(hub::D_SUBMITTED, 46000 + i / 1000.0);
  t.setNumber(hub::D_STATUS, 252);
}

// Leaves `path` as a file written earlier is held: written out and dropped
// from the cache, then read back once. A table just built by 100,000 appends is
// held in the cache in page-sized pieces, and every read of it (the engine's,
// cat's) runs at a fraction of the speed of the same bytes read back in large
// pieces, as a table the hub wrote earlier is read.
void settle(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  std::vector<char> buffer(128 * 1024);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

// The 100,000-row table, built once: rows first, then the tags (one index build).
const std::string& masterTable() {
  static const std::string path = [] {
    const std::string p = sys::joinPath(benchFolder(), "ActiveDoc.DBF");
    std::unique_ptr<xb::Table> t = xb::Table::create(p, hub::docLogFields());
    for (int i = 0; i < kRows; ++i) {
      t->append();
      fillRow(*t, i);
    }
    t->flush();
    for (const xb::TagDef& tag : hub::activeDocTags()) t->createTag(tag);
    t->close();
    settle(p);
    const std::filesystem::path cdx = std::filesystem::path(p).replace_extension(".CDX");
    if (std::filesystem::exists(cdx)) settle(cdx.string());
    return p;
  }();
  return path;
}

// A fresh copy of the table and its index for a writing run.
std::string freshCopy(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string dbf = sys::joinPath(benchFolder(), name + ".DBF");
  fs::copy_file(masterTable(), dbf, fs::copy_options::overwrite_existing);
  fs::path cdx = fs::path(masterTable()).replace_extension(".CDX");
  if (fs::exists(cdx)) fs::copy_file(cdx, fs::path(dbf).replace_extension(".CDX"), fs::copy_options::overwrite_existing);
  return dbf;
}

// Whether Debian's interpreter is there with `module`; skips the benchmark,
// saying what is missing, when not.
bool skipUnlessPython(benchmark::State& state, const std::string& module) {
  if (!qorbench::skipUnlessInstalled(state, kPython)) return false;
  if (qorbench::runTool({kPython, "-c", "import " + module}).exitCode == 0) return true;
  qorbench::skipMissing(state, "python3-" + module);
  return false;
}

void runPython(const std::string& script, const std::string& table) {
  const std::shared_ptr<sys::Process> p = sys::Process::start({kPython, "-c", script, table});
  if (!p->wait() || p->exitCode() != 0) throw std::runtime_error("python3 failed: " + script);
}

void BM_TagOrder(benchmark::State& state) {
  const std::string& path = masterTable();
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    auto t = xb::Table::open(path);
    t->selectTag(t->tag("SUBMITTAG"));
    int64_t rows = 0;
    for (bool on = t->top(); on; on = t->skip(), ++rows) {
      benchmark::DoNotOptimize(t->getText(hub::D_DOCNAME));
      benchmark::DoNotOptimize(t->getNumber(hub::D_SUBMITTED));
      benchmark::DoNotOptimize(t->getInteger(hub::D_STATUS));
    }
    if (rows != kRows) throw std::runtime_error("tag order lost rows");
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

// The file's bytes read as cat reads them: through one small buffer reused for
// every read, so that the figure is the reading and not the kernel's zeroing of
// a fresh file-sized buffer.
void BM_FileBytes(benchmark::State& state) {
  const std::string& path = masterTable();
  std::vector<char> buffer(128 * 1024);
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    int64_t total = 0;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error("cannot read " + path);
      }
      total += n;
      benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
    if (total != static_cast<int64_t>(std::filesystem::file_size(path))) throw std::runtime_error("short read");
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

// cat itself over the same file, its output thrown away: a whole process, its
// start included.
void BM_Cat(benchmark::State& state) {
  if (!qorbench::skipUnlessInstalled(state, "cat")) return;
  const std::string& path = masterTable();
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    if (qorbench::runTool({"cat", path}, {}, "/dev/null").exitCode != 0) {
      state.SkipWithError("cat failed");
      break;
    }
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

void BM_Dbfread(benchmark::State& state) {
  if (!skipUnlessPython(state, "dbfread")) return;
  const std::string& path = masterTable();
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    runPython(
        "import sys, dbfread\n"
        "n = sum(1 for r in dbfread.DBF(sys.argv[1], load=False) if r['DOCNAME'] and r['SUBMITTED'] and r['STATUS'])\n"
        "assert n == 100000\n",
        path);
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

void BM_AppendRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = freshCopy("Append");
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    auto t = xb::Table::open(path);
    for (int i = 0; i < kWrites; ++i) {
      t->append();
      fillRow(*t, kRows + i);
      t->flush();
    }
    t->close();
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

void BM_PythonDbfAppend(benchmark::State& state) {
  if (!skipUnlessPython(state, "dbf")) return;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = freshCopy("PyAppend");
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    runPython(
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE)\n"
        "for i in range(20): t.append(('OC%d' % (100000 + i), 'ZUDRUNNER', 'WF1', 'HUBPC', 0, 0, 46100.0, 252, ''))\n"
        "t.close()\n",
        path);
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

void BM_BlankRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = freshCopy("Blank");
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    auto t = xb::Table::open(path);
    for (int i = 1; i <= kWrites; ++i) {
      t->go(static_cast<uint32_t>(i * 4000));
      t->blank();
      t->flush();
    }
    t->close();
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

void BM_PythonDbfBlank(benchmark::State& state) {
  if (!skipUnlessPython(state, "dbf")) return;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = freshCopy("PyBlank");
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    runPython(
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE)\n"
        "for i in range(1, 21):\n"
        "    with t[i * 4000 - 1] as r: dbf.reset(r)\n"
        "t.close()\n",
        path);
    qorbench::addCpu(state, cpu.elapsedMs());
  }
}

#define QOR_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true)
QOR_BENCH(BM_TagOrder);
QOR_BENCH(BM_FileBytes);
QOR_BENCH(BM_Cat);
QOR_BENCH(BM_Dbfread);
QOR_BENCH(BM_AppendRows);
QOR_BENCH(BM_PythonDbfAppend);
QOR_BENCH(BM_BlankRows);
QOR_BENCH(BM_PythonDbfBlank);

}  // namespace

int main(int argc, char** argv) {
  qorbench::describe("BM_TagOrder", "100,000 rows of ActiveDoc in SUBMITTAG order by the xBase engine");
  qorbench::describe("BM_FileBytes", "reading the table file's bytes as cat does");
  qorbench::describe("BM_Cat", "cat over the same file, output to /dev/null, its start included");
  qorbench::describe("BM_Dbfread", "python3-dbfread reading every row");
  qorbench::describe("BM_AppendRows", "20 rows appended, four tags kept");
  qorbench::describe("BM_PythonDbfAppend", "python3-dbf appending 20 rows to the table alone");
  qorbench::describe("BM_BlankRows", "20 rows blanked for reuse, four tags kept");
  qorbench::describe("BM_PythonDbfBlank", "python3-dbf blanking 20 rows of the table alone");
  const int rc = qorbench::runWithRatios(argc, argv,
                                         {{"BM_TagOrder", "BM_FileBytes"},
                                          {"BM_FileBytes", "BM_Cat"},
                                          {"BM_TagOrder", "BM_Dbfread"},
                                          {"BM_AppendRows", "BM_PythonDbfAppend"},
                                          {"BM_BlankRows", "BM_PythonDbfBlank"}});
  std::filesystem::remove_all(benchFolder());
  return rc;
}

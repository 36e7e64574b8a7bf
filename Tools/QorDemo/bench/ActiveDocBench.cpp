// The hub's log of active documents (SYSTEMLOG/ActiveDoc.DBF, as the hub server
// writes it, with its four tags) at 100,000 rows, read and written through the xBase
// engine, each side a whole process (started through peak_launcher, so its peak
// memory is its own), beside a reference in the same run, the runs alternating:
// - a fresh process walking all rows once in SUBMITTAG order (what the Notifier's
//   lookups and a client do; xbase_tag_walk) beside cat of the table and its
//   index, and beside python3-dbfread reading every row (record order, its only
//   one); the interpreter's start is part of its time as the walk's start is of ours;
// - a process appending 20 rows, and one blanking 20 rows for reuse as the hub
//   server frees them (the engine keeps the four tags up to date on each;
//   activedoc_write), beside python3-dbf doing the same to the table file alone
//   (it keeps no index), its interpreter's start included.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/Machine.h"
#include "Platform/System/bench/RatioReporter.h"
#include "Platform/XBase/Table.h"
#include "Tools/QorDemo/bench/ActiveDocRows.h"

namespace {

namespace hub = folvex::hub;
using activedocbench::fillRow;
using activedocbench::kRows;
// Debian's interpreter, where python3-dbf and python3-dbfread are installed.
constexpr const char* kPython = "/usr/bin/python3";

const std::string& benchFolder() {
  static const std::string folder = sys::createWorkingFolder("activedoc-bench");
  return folder;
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

std::string indexOf(const std::string& table) {
  return std::filesystem::path(table).replace_extension(".CDX").string();
}

std::string benchProgram(const std::string& name) {
  return sys::joinPath(sys::parentFolder(sys::runningProgramPath()), name);
}

void BM_WalkProcess(benchmark::State& state) {
  const std::string& path = masterTable();
  for (auto _ : state)
    qorbench::timeWholeProcess(state, {benchProgram("xbase_tag_walk"), path, "SUBMITTAG", std::to_string(kRows), "DOCNAME",
                         "SUBMITTED", "STATUS"});
}

void BM_CatProcess(benchmark::State& state) {
  if (!qorbench::skipUnlessInstalled(state, "cat")) return;
  const std::string& path = masterTable();
  for (auto _ : state) qorbench::timeWholeProcess(state, {"cat", path, indexOf(path)});
}

void BM_Dbfread(benchmark::State& state) {
  if (!skipUnlessPython(state, "dbfread")) return;
  const std::string& path = masterTable();
  for (auto _ : state)
    qorbench::timeWholeProcess(state,
                 {kPython, "-c",
                  "import sys, dbfread\n"
                  "n = sum(1 for r in dbfread.DBF(sys.argv[1], load=False) if r['DOCNAME'] and r['SUBMITTED'] and "
                  "r['STATUS'])\n"
                  "assert n == 100000\n",
                  path});
}

// One writing run of `argv` on a fresh copy of the table (copied outside the
// timed part); `table` in argv stands for the copy.
void writeProcess(benchmark::State& state, const std::string& copyName, std::vector<std::string> argv) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = freshCopy(copyName);
    for (std::string& a : argv)
      if (a == "table") a = path;
    state.ResumeTiming();
    qorbench::timeWholeProcess(state, argv);
  }
}

void BM_AppendRows(benchmark::State& state) {
  writeProcess(state, "Append", {benchProgram("activedoc_write"), "append", "table"});
}

void BM_PythonDbfAppend(benchmark::State& state) {
  if (!skipUnlessPython(state, "dbf")) return;
  writeProcess(state, "PyAppend",
               {kPython, "-c",
                "import sys, dbf\n"
                "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE)\n"
                "for i in range(20): t.append(('OC%d' % (100000 + i), 'ZUDRUNNER', 'WF1', 'HUBPC', 0, 0, 46100.0, 252, ''))\n"
                "t.close()\n",
                "table"});
}

void BM_BlankRows(benchmark::State& state) {
  writeProcess(state, "Blank", {benchProgram("activedoc_write"), "blank", "table"});
}

void BM_PythonDbfBlank(benchmark::State& state) {
  if (!skipUnlessPython(state, "dbf")) return;
  writeProcess(state, "PyBlank",
               {kPython, "-c",
                "import sys, dbf\n"
                "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE)\n"
                "for i in range(1, 21):\n"
                "    with t[i * 4000 - 1] as r: dbf.reset(r)\n"
                "t.close()\n",
                "table"});
}

}  // namespace

int main(int argc, char** argv) {
  qorbench::describe("BM_WalkProcess",
                     "xbase_tag_walk: a fresh process walking 100,000 rows of ActiveDoc once in SUBMITTAG order, three "
                     "fields read, its start included");
  qorbench::describe("BM_CatProcess", "cat of the table and its index to /dev/null, the whole process");
  qorbench::describe("BM_Dbfread", "python3-dbfread reading every row, the whole process, its interpreter's start included");
  qorbench::describe("BM_AppendRows", "activedoc_write: a process appending 20 rows, four tags kept");
  qorbench::describe("BM_PythonDbfAppend",
                     "python3-dbf appending 20 rows to the table alone, the whole process, its interpreter's start included");
  qorbench::describe("BM_BlankRows", "activedoc_write: a process blanking 20 rows for reuse, four tags kept");
  qorbench::describe("BM_PythonDbfBlank",
                     "python3-dbf blanking 20 rows of the table alone, the whole process, its interpreter's start included");
  qorbench::alternate(5, {{"BM_WalkProcess", BM_WalkProcess},
                          {"BM_CatProcess", BM_CatProcess},
                          {"BM_Dbfread", BM_Dbfread},
                          {"BM_AppendRows", BM_AppendRows},
                          {"BM_PythonDbfAppend", BM_PythonDbfAppend},
                          {"BM_BlankRows", BM_BlankRows},
                          {"BM_PythonDbfBlank", BM_PythonDbfBlank}});
  const int rc = qorbench::runWithRatios(argc, argv,
                                         {{"BM_WalkProcess", "BM_CatProcess"},
                                          {"BM_WalkProcess", "BM_Dbfread"},
                                          {"BM_AppendRows", "BM_PythonDbfAppend"},
                                          {"BM_BlankRows", "BM_PythonDbfBlank"}});
  std::filesystem::remove_all(benchFolder());
  return rc;
}

// A hub server's pass over a backlog of 3,000 drops (9,000 files) in one
// watched folder, beside one plain listing of that folder in the same go: the
// pass must stay a small multiple of the listing (it lists the folder once and
// groups the files of every drop in that listing), never grow with the square
// of the backlog. Two measures: finding the drops with their files, and a whole
// pass asked to stop after its first job (what a stop request costs). And a start
// beside an output folder of 20,000 PDFs, against one plain listing of that folder:
// a start looks for its own temporary files by their names, never at every file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Platform/FolvexCapture/HubDrop.h"
#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/bench/RatioReporter.h"

namespace {

constexpr int kDrops = 3000;

void drop(const std::string& folder, const std::string& doc, const std::string& page) {
  sys::writeFile(sys::joinPath(folder, doc + ".jpg.job"), "[Metadata]\r\nTitle=\"T\"\r\n");
  sys::writeFile(sys::joinPath(folder, doc + "_00001.jpg"), page);
  sys::writeFile(sys::joinPath(folder, doc + ".jpg.end"), "END FILE\r\n");
}

// A hub with one workflow whose watched folder holds the backlog.
struct Backlog {
  Backlog() {
    folvex::hub::HubServer server(hub);
    folvex::hub::createWorkflow(server.paths(), {"Scans", watched, output}, "bench");
    for (int i = 0; i < kDrops; ++i) drop(watched, "OC" + std::to_string(i), page);
  }
  ~Backlog() {
    for (const std::string& f : {hub, watched, output}) std::filesystem::remove_all(f);
  }
  std::string hub = sys::createWorkingFolder("hub");
  std::string watched = sys::createWorkingFolder("in");
  std::string output = sys::createWorkingFolder("out");
  std::string page = folvex::samples::jpeg();
};

Backlog& backlog() {
  static Backlog b;
  return b;
}

constexpr int kPdfs = 20000;

// A hub whose workflow's output folder holds what years of conversion left.
struct Finished {
  Finished() {
    folvex::hub::HubServer server(hub);
    folvex::hub::createWorkflow(server.paths(), {"Scans", "", output}, "bench");
    for (int i = 0; i < kPdfs; ++i) sys::writeFile(sys::joinPath(output, "OC" + std::to_string(i) + ".pdf"), "%PDF");
  }
  ~Finished() {
    for (const std::string& f : {hub, output}) std::filesystem::remove_all(f);
  }
  std::string hub = sys::createWorkingFolder("hub");
  std::string output = sys::createWorkingFolder("out");
};

Finished& finished() {
  static Finished f;
  return f;
}

void BM_ListOutputFolder(benchmark::State& state) {
  const std::string& folder = finished().output;
  for (auto _ : state) benchmark::DoNotOptimize(sys::listFolder(folder));
}

void BM_StartBesideManyPdfs(benchmark::State& state) {
  const std::string& hub = finished().hub;
  for (auto _ : state) folvex::hub::HubServer server(hub);
}

void BM_ListBacklogFolder(benchmark::State& state) {
  const std::string& folder = backlog().watched;
  for (auto _ : state) benchmark::DoNotOptimize(sys::listFolder(folder));
}

void BM_DropsOfABacklog(benchmark::State& state) {
  const std::string& folder = backlog().watched;
  for (auto _ : state) {
    size_t files = 0;
    for (const folvex::hub::Drop& d : folvex::hub::completeDrops(folder)) files += folvex::hub::dropFiles(d).size();
    if (files != 3 * kDrops) state.SkipWithError("the backlog lost files");
  }
}

void BM_BacklogPassStoppedAfterOneJob(benchmark::State& state) {
  Backlog& b = backlog();
  folvex::hub::HubServer server(b.hub);
  for (auto _ : state) {
    int jobs = 0;
    // Asked before each document and job: the first job is taken, then the pass ends.
    server.runOnce([&] { return jobs++ > 0; });
    state.PauseTiming();
    drop(b.watched, "OC0", b.page);  // the backlog as it was
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ListBacklogFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DropsOfABacklog)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BacklogPassStoppedAfterOneJob)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ListOutputFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StartBesideManyPdfs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  qorbench::describe("BM_ListBacklogFolder", "one listing of the watched folder of 3,000 drops (9,000 files), in-process");
  qorbench::describe("BM_DropsOfABacklog",
                     "the hub server finding the 3,000 complete drops in that folder and each drop's files, in-process");
  qorbench::describe("BM_BacklogPassStoppedAfterOneJob",
                     "a hub server's pass over that folder asked to stop after its first job, in-process");
  return qorbench::runWithRatios(argc, argv,
                                 {{"BM_DropsOfABacklog", "BM_ListBacklogFolder"},
                                  {"BM_BacklogPassStoppedAfterOneJob", "BM_ListBacklogFolder"},
                                  {"BM_StartBesideManyPdfs", "BM_ListOutputFolder"}});
}

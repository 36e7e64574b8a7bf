// The release of a document of 100 bilevel letter-size sample pages through the release entry
// with the local engine (the conversion server in seven jobs, the parts joined by
// stitch.exe), beside img2pdf on the same page images. The engine's own pauses
// (seconds between jobs and before renames) are left out through a clock that
// skips them; the merge program's runs and everything else are waited for in
// real time. Both sides count the processor time of all their processes and the
// size of the PDF. The peak memory is taken the same way on both sides: that of
// a process started for the work alone, from its start to its end (its libraries
// included) and of the processes it starts (wait4's maxrss). For the pack that
// process is release_bench_run (ReleaseRun.cpp), which releases the same pages
// once and ends at once after the release (its teardown is no part of it); the
// timed release runs in this process, whose own footprint (the benchmark
// library, the sample page drawing) is no part of a release.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/bench/PauseSkippingClock.h"
#include "Platform/System/bench/RatioReporter.h"
#include "Samples/SamplePages/SamplePages.h"
#include "Tools/QorDemo/bench/LocalRelease.h"

namespace {

constexpr int kPages = 100;

// The bench's folder: the page images, the registry roots.
const std::string& benchFolder() {
  static const std::string folder = sys::createWorkingFolder("release-bench");
  return folder;
}

// The page images, written once: 100 bilevel Group 4 TIFF files of the sample
// invoice (2550 x 3300 at 300 dpi, text and rules).
const std::vector<std::string>& pageImages() {
  static const std::vector<std::string> pages = [] {
    const std::string& folder = benchFolder();
    ::setenv("QOR_REGISTRY_MACHINE", sys::joinPath(folder, "machine.reg").c_str(), 1);
    ::setenv("QOR_REGISTRY_USER", sys::joinPath(folder, "user.reg").c_str(), 1);
    stitch::registerProgramFolder(stitch::runningProgramFolder());
    const std::string g4 = img::writeTiffG4({samples::letterPage("INVOICE", {"INVOICE NO. 4243"}, 1, 1)});
    std::vector<std::string> paths;
    for (int n = 1; n <= kPages; ++n) {
      paths.push_back(sys::joinPath(folder, "page" + std::to_string(n) + ".tif"));
      sys::writeFile(paths.back(), g4);
    }
    return paths;
  }();
  return pages;
}

void BM_ReleaseLocalEngine(benchmark::State& state) {
  const std::vector<std::string>& pages = pageImages();
  const std::string pdf = sys::joinPath(sys::tempFolder(), "release-bench.pdf");
  sys::ScopedClock scoped(std::make_shared<qorbench::PauseSkippingClock>());
  // The release process: the same pages released once in a process of its own.
  std::vector<std::string> releaseRun = {sys::joinPath(stitch::runningProgramFolder(), "release_bench_run"),
                                         sys::joinPath(sys::tempFolder(), "release-bench-run.pdf")};
  releaseRun.insert(releaseRun.end(), pages.begin(), pages.end());
  for (auto _ : state) {
    state.PauseTiming();
    qorbench::LocalRelease release(pages, sys::tempFolder());
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    release.run(pdf);
    qorbench::addCpu(state, cpu.elapsedMs());
    state.PauseTiming();
    state.counters["pdf_bytes"] = static_cast<double>(sys::fileSize(pdf));
    const qorbench::ToolRun run = qorbench::runTool(releaseRun);
    if (run.exitCode != 0 || sys::fileSize(releaseRun[1]) != sys::fileSize(pdf)) {
      state.SkipWithError("release_bench_run failed");
      break;
    }
    state.counters["peak_mb"] = run.peakMb;
    state.ResumeTiming();
  }
}

void BM_Img2pdf(benchmark::State& state) {
  if (!qorbench::skipUnlessInstalled(state, "img2pdf")) return;
  std::vector<std::string> argv = {"img2pdf"};
  argv.insert(argv.end(), pageImages().begin(), pageImages().end());
  const std::string pdf = sys::joinPath(sys::tempFolder(), "img2pdf-bench.pdf");
  argv.insert(argv.end(), {"-o", pdf});
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    const qorbench::ToolRun run = qorbench::runTool(argv);
    if (run.exitCode != 0) {
      state.SkipWithError("img2pdf failed");
      break;
    }
    qorbench::addCpu(state, cpu.elapsedMs());
    state.counters["peak_mb"] = run.peakMb;
    state.counters["pdf_bytes"] = static_cast<double>(sys::fileSize(pdf));
  }
}

BENCHMARK(BM_ReleaseLocalEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Img2pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  qorbench::describe("BM_ReleaseLocalEngine",
                     "release of 100 bilevel letter pages by the local engine, pauses skipped; peak_mb: a process "
                     "releasing them alone (release_bench_run, ended with the release) and its merge runs, libraries "
                     "included");
  qorbench::describe("BM_Img2pdf", "img2pdf over the same page images; peak_mb: its process, libraries included");
  const int rc = qorbench::runWithRatios(argc, argv, {{"BM_ReleaseLocalEngine", "BM_Img2pdf"}});
  std::filesystem::remove_all(benchFolder());
  return rc;
}

// The release of a document of 100 bilevel letter-size sample pages, beside
// img2pdf on the same page images, both as whole processes: for the pack
// release_bench_run (ReleaseRun.cpp), a program that releases the pages through
// the release entry with the local engine (the conversion server in seven jobs,
// the parts joined by stitch.exe in six runs) and ends; for the reference the
// img2pdf program, its interpreter's start included. Each side's time runs from
// the start of its process to its end; the processor time, the peak memory
// (the maxrss of the process, its libraries included, and of the processes it
// waits for, taken through peak_launcher so that the bench's own size is not
// counted) and the size of the PDF are taken alike on both sides. The engine's
// own pauses (seconds between jobs and before renames) are left out through a
// clock that skips them; the merge program's runs are waited for in real time.
// Beside them, the floor: seven starts of an empty static program (the release
// process and the six merge runs). The three run in alternating rounds, so that
// the machine's load falls on each alike; every file the bench writes (the page
// images, both PDFs) is in its own folder, removed at its end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/bench/RatioReporter.h"
#include "Platform/System/bench/StartFloor.h"
#include "Samples/SamplePages/SamplePages.h"

namespace {

constexpr int kPages = 100;

// The bench's folder: the page images, the registry roots.
const std::string& benchFolder() {
  static const std::string folder = sys::createWorkingFolder("release-bench");
  return folder;
}

// The page images, written once: 100 bilevel Group 4 TIFF files of the sample
// invoice (2550 x 3300 at 300 dpi, text and rules). The registry roots the
// release process reads (it finds stitch.exe through them) are set here and
// reach it through the environment.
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

// Runs `argv` as a whole process per iteration, with its figures; `pdf` is what it writes.
void wholeProcess(benchmark::State& state, const std::vector<std::string>& argv, const std::string& pdf) {
  for (auto _ : state) {
    if (!qorbench::timeWholeProcess(state, argv, {})) break;
    state.counters["pdf_bytes"] = static_cast<double>(sys::fileSize(pdf));
  }
}

void BM_ReleaseLocalEngine(benchmark::State& state) {
  const std::string pdf = sys::joinPath(benchFolder(), "release-bench.pdf");
  std::vector<std::string> argv = {sys::joinPath(stitch::runningProgramFolder(), "release_bench_run"), pdf};
  argv.insert(argv.end(), pageImages().begin(), pageImages().end());
  wholeProcess(state, argv, pdf);
}

void BM_Img2pdf(benchmark::State& state) {
  if (!qorbench::skipUnlessInstalled(state, "img2pdf")) return;
  const std::string pdf = sys::joinPath(benchFolder(), "img2pdf-bench.pdf");
  std::vector<std::string> argv = {"img2pdf"};
  argv.insert(argv.end(), pageImages().begin(), pageImages().end());
  argv.insert(argv.end(), {"-o", pdf});
  wholeProcess(state, argv, pdf);
}

void BM_SevenEmptyStarts(benchmark::State& state) { qorbench::emptyProgramStarts(state, 7); }

}  // namespace

int main(int argc, char** argv) {
  qorbench::describe("BM_ReleaseLocalEngine",
                     "release_bench_run releasing 100 bilevel letter pages by the local engine, pauses skipped: the "
                     "whole process, its start, its six merge runs and its end included");
  qorbench::describe("BM_Img2pdf", "img2pdf over the same page images: the whole process, its interpreter's start "
                                   "included");
  qorbench::describe("BM_SevenEmptyStarts", "the floor: 7 starts of an empty static program");
  qorbench::floorOf("BM_ReleaseLocalEngine", "BM_SevenEmptyStarts");
  qorbench::alternate(5, {{"BM_ReleaseLocalEngine", BM_ReleaseLocalEngine},
                          {"BM_Img2pdf", BM_Img2pdf},
                          {"BM_SevenEmptyStarts", BM_SevenEmptyStarts}});
  const int rc = qorbench::runWithRatios(argc, argv, {{"BM_ReleaseLocalEngine", "BM_Img2pdf"}});
  std::filesystem::remove_all(benchFolder());
  return rc;
}

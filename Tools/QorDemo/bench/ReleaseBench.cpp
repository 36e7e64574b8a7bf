// The release of a document of 100 bilevel letter-size sample pages through the release entry
// with the local engine (the conversion server in seven jobs, the parts joined by
// stitch.exe), beside img2pdf on the same page images. The engine's own pauses
// (seconds between jobs and before renames) are left out through a virtual clock
// that moves on by itself; everything else runs for real.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/bench/RatioReporter.h"
#include "Samples/SamplePages/SamplePages.h"

namespace {

constexpr int kPages = 100;
constexpr int32_t kDocumentId = 4243;

// The document class's PDF settings, as the setup panel saves them: the local
// engine (version 2) with its defaults, switched on.
void saveLocalEngineSettings(orvane::ReleaseData& data) {
  auto settings = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
  settings->put_DrumethVersion("2");
  settings->RestoreDefaults();
  settings->put_Enabled(true);
  settings->SetupSave(data.CustomProperties().get(), nullptr);
}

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
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);
  for (auto _ : state) {
    state.PauseTiming();
    rt::Ref<orvane::ReleaseData> data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
    rt::Ref<orvane::MemoryReleaseData> facts = rt::queryInterface<orvane::MemoryReleaseData>(data);
    facts->put_UniqueDocumentId(kDocumentId);
    facts->put_ImageFilePath(sys::tempFolder());
    for (const std::string& page : pages) facts->AddImageFile(page, true);
    saveLocalEngineSettings(*data);
    auto release = rt::CreateObjectAs<pdfserv::_clsQORPdfRelease>(pdfserv::kProgIdQORPdfRelease);
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    release->ReleaseImages(data.get(), pdf);
    qorbench::addCpu(state, cpu.elapsedMs());
    state.counters["pdf_bytes"] = static_cast<double>(sys::fileSize(pdf));
  }
}

void BM_Img2pdf(benchmark::State& state) {
  std::vector<std::string> argv = {"img2pdf"};
  argv.insert(argv.end(), pageImages().begin(), pageImages().end());
  const std::string pdf = sys::joinPath(sys::tempFolder(), "img2pdf-bench.pdf");
  argv.insert(argv.end(), {"-o", pdf});
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    const std::shared_ptr<sys::Process> p = sys::Process::start(argv);
    if (!p->wait() || p->exitCode() != 0) throw std::runtime_error("img2pdf failed");
    qorbench::addCpu(state, cpu.elapsedMs());
    state.counters["pdf_bytes"] = static_cast<double>(sys::fileSize(pdf));
  }
}

BENCHMARK(BM_ReleaseLocalEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Img2pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  const int rc = qorbench::runWithRatios(argc, argv, {{"BM_ReleaseLocalEngine", "BM_Img2pdf"}});
  std::filesystem::remove_all(benchFolder());
  return rc;
}

// The merge of a 100-page document as the back end does it: 100 one-page parts
// joined by stitch.exe in pairwise rounds (part j takes part j + 2^(r-1) in round
// r, 99 runs of the program in all), beside one `qpdf --empty --pages` call over
// the same parts. Each run starts stitch.exe as the back end does: a new process
// in the parts' folder, the request written before and the answer read after.
// Two kinds of parts: a line of text each, and a scanned letter page each (a
// bilevel Group 4 image, as the conversion writes the pages of a release).
// Beside them, the floor: 99 starts of an empty static program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Stitch/StitchAnswer.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/Stitch/StitchProtocol.h"
#include "Platform/Stitch/StitchRequest.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/bench/RatioReporter.h"
#include "Platform/System/bench/StartFloor.h"
#include "Samples/SamplePages/SamplePages.h"

namespace {

constexpr int kParts = 100;

// A one-page PDF with a line of text, as a conversion job's part holds a page.
std::string onePagePdf(int n) {
  const std::string content = "BT /F1 24 Tf 72 720 Td (Page " + std::to_string(n) + ") Tj ET";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  return pdf + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A one-page PDF of a scanned letter page, as the conversion writes a page.
std::string imagePagePdf(int n) {
  static const std::string g4 = img::writeTiffG4({samples::letterPage("INVOICE", {"INVOICE NO. 4243"}, 1, 1)});
  folvex::PdfWriter writer;
  for (folvex::PageImage& page : folvex::readPageImages(g4)) writer.addPage(std::move(page));
  writer.setInfo({"", "", "Page " + std::to_string(n), ""});
  return writer.build();
}

enum class Parts { Text, Image };

std::string partName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "temp%03d.pdf", n);
  return name;
}

// A folder holding fresh parts 1 to kParts.
std::string freshParts(const std::string& folder, Parts kind) {
  if (sys::folderExists(folder)) {
    for (const sys::DirEntry& e : sys::listFolder(folder)) sys::deleteFile(sys::joinPath(folder, e.name));
  } else {
    sys::createFolders(folder);
  }
  for (int n = 1; n <= kParts; ++n) sys::writeFile(sys::joinPath(folder, partName(n)), kind == Parts::Text ? onePagePdf(n) : imagePagePdf(n));
  return folder;
}

void run(const std::vector<std::string>& argv, const std::string& folder) {
  const std::shared_ptr<sys::Process> p = sys::Process::start(argv, {folder, true});
  if (!p->wait() || p->exitCode() != 0) throw std::runtime_error(argv[0] + " failed");
}

void stitchPairwiseRounds(benchmark::State& state, Parts kind) {
  const std::string stitchExe = sys::joinPath(stitch::runningProgramFolder(), "stitch.exe");
  const std::string folder = sys::joinPath(sys::tempFolder(), "merge-stitch");
  for (auto _ : state) {
    state.PauseTiming();
    freshParts(folder, kind);
    state.ResumeTiming();
    const qorbench::CpuMeter cpu;
    for (int half = 1; half < kParts; half *= 2) {
      for (int j = 1; j + half <= kParts; j += 2 * half) {
        stitch::writeRequest(folder, partName(j), partName(j + half), folder);
        run({stitchExe}, folder);
        // The answer is read and deleted, as the back end does.
        const std::string answerPath = sys::joinPath(folder, stitch::kAnswerFile);
        const std::optional<int32_t> result = stitch::answerResult(sys::readFile(answerPath));
        sys::deleteFile(answerPath);
        if (result.value_or(-1) != 0) throw std::runtime_error("stitch.exe refused a merge");
        sys::deleteFile(sys::joinPath(folder, partName(j + half)));
      }
    }
    qorbench::addCpu(state, cpu.elapsedMs());
    state.counters["pdf_bytes"] = static_cast<double>(sys::fileSize(sys::joinPath(folder, partName(1))));
  }
  std::filesystem::remove_all(folder);
}

void qpdfEmptyPages(benchmark::State& state, Parts kind) {
  if (!qorbench::skipUnlessInstalled(state, "qpdf")) return;
  const std::string folder = sys::joinPath(sys::tempFolder(), "merge-qpdf");
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  for (int n = 1; n <= kParts; ++n) argv.push_back(partName(n));
  argv.insert(argv.end(), {"--", "merged.pdf"});
  freshParts(folder, kind);
  for (auto _ : state) {
    const qorbench::CpuMeter cpu;
    if (qorbench::runTool(argv, folder).exitCode != 0) {
      state.SkipWithError("qpdf failed");
      break;
    }
    qorbench::addCpu(state, cpu.elapsedMs());
    state.counters["pdf_bytes"] = static_cast<double>(sys::fileSize(sys::joinPath(folder, "merged.pdf")));
  }
  std::filesystem::remove_all(folder);
}

void BM_StitchTextParts(benchmark::State& state) { stitchPairwiseRounds(state, Parts::Text); }
void BM_QpdfTextParts(benchmark::State& state) { qpdfEmptyPages(state, Parts::Text); }
void BM_StitchImageParts(benchmark::State& state) { stitchPairwiseRounds(state, Parts::Image); }
void BM_QpdfImageParts(benchmark::State& state) { qpdfEmptyPages(state, Parts::Image); }
void BM_EmptyStarts(benchmark::State& state) { qorbench::emptyProgramStarts(state, kParts - 1); }

#define QOR_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true)
QOR_BENCH(BM_StitchTextParts);
QOR_BENCH(BM_QpdfTextParts);
QOR_BENCH(BM_StitchImageParts);
QOR_BENCH(BM_QpdfImageParts);
QOR_BENCH(BM_EmptyStarts);

}  // namespace

int main(int argc, char** argv) {
  qorbench::describe("BM_StitchTextParts", "stitch.exe joining 100 one-page text parts in 99 pairwise runs");
  qorbench::describe("BM_QpdfTextParts", "one qpdf --empty --pages call over the same parts");
  qorbench::describe("BM_StitchImageParts", "stitch.exe joining 100 one-page scanned letter parts in 99 pairwise runs");
  qorbench::describe("BM_QpdfImageParts", "one qpdf --empty --pages call over the same parts");
  qorbench::describe("BM_EmptyStarts", "the floor: 99 starts of an empty static program");
  qorbench::floorOf("BM_StitchTextParts", "BM_EmptyStarts");
  qorbench::floorOf("BM_StitchImageParts", "BM_EmptyStarts");
  return qorbench::runWithRatios(argc, argv,
                                 {{"BM_StitchTextParts", "BM_QpdfTextParts"}, {"BM_StitchImageParts", "BM_QpdfImageParts"}});
}

// qordemo (`make demo`): the whole road a user of the pack travels, on a fresh
// capture database in a private working folder (DemoRoad.h): a sample batch of
// three documents made from the sample pages, released once with the local engine
// and once through a workgroup hub served by a qorhubserver process. It prints a
// progress line per document, then each PDF's path, page count, page size and
// file size, and a summary. The PDFs are copied into "qordemo-output" in the
// current folder; everything else goes with the working folder. A PDF that the PDF
// library reads only with warnings, or a page without a size, ends the demo with an
// error instead of a summary.
//
// The demo keeps its registry and trace in its working folder, so that it
// changes nothing of the machine's or the user's settings.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "Platform/FormsQt/View.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Tools/QorDemo/DemoRoad.h"
#include "Tools/QorDemo/PdfFacts.h"

namespace {

// The demo's lines read alike on every machine, whatever its locale.
std::string seconds(std::chrono::steady_clock::duration d) {
  std::string text = rt::fixedText(std::chrono::duration<double>(d).count(), 1);
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  return text + " s";
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The hub release shows its status window where there is a display; it needs none.
  formsqt::startView(argc, argv, formsqt::Display::Optional);
  const auto start = std::chrono::steady_clock::now();
  const std::string work = sys::createWorkingFolder("qordemo");
  try {
    ::setenv("QOR_DEBUG_OUTPUT", sys::joinPath(work, "trace.txt").c_str(), 1);
    ::setenv("QOR_REGISTRY_MACHINE", sys::joinPath(work, "machine.reg").c_str(), 1);
    ::setenv("QOR_REGISTRY_USER", sys::joinPath(work, "user.reg").c_str(), 1);
    const std::string bin = sys::parentFolder(sys::runningProgramPath());

    demo::RoadOptions options;
    options.workFolder = work;
    options.samplesFolder = sys::joinPath(sys::parentFolder(bin), "share/samples");
    options.hubServer = sys::joinPath(bin, "qorhubserver");
    options.progress = [&](const std::string& line) {
      std::cout << "[" << seconds(std::chrono::steady_clock::now() - start) << "] " << line << std::endl;
    };
    const demo::RoadResult road = demo::runDemoRoad(options);

    const fs::path output = fs::current_path() / "qordemo-output";
    fs::remove_all(output);
    std::cout << "\nPDFs written (copied into " << output.string() << "):\n";
    int pages[4] = {};
    int count[4] = {};
    for (const demo::ReleasedPdf& pdf : road.pdfs) {
      const fs::path target = output / ("engine" + std::to_string(pdf.engine)) / fs::path(pdf.path).filename();
      fs::create_directories(target.parent_path());
      fs::copy_file(pdf.path, target, fs::copy_options::overwrite_existing);
      const demo::PdfFacts facts = demo::pdfFacts(target.string());
      pages[pdf.engine] += facts.pages;
      ++count[pdf.engine];
      std::printf("  engine %d  %-60s %2d pages  %s x %s in  %8lld bytes\n", pdf.engine, target.c_str(), facts.pages,
                  rt::fixedText(facts.widthInches, 1).c_str(), rt::fixedText(facts.heightInches, 1).c_str(),
                  static_cast<long long>(sys::fileSize(target.string())));
    }
    std::printf("\nBatch \"%s\": %d PDFs (%d pages) by the local engine, %d PDFs (%d pages) through the hub, in %s.\n",
                road.batchName.c_str(), count[2], pages[2], count[3], pages[3],
                seconds(std::chrono::steady_clock::now() - start).c_str());
  } catch (const rt::Error& e) {
    std::cerr << "qordemo: error " << e.number() << " (" << e.source() << "): " << e.description() << "\n";
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 1;
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}

// The pack's sample job on built-in data. It grows with the pack; for now it
// exercises what is built, as the pack's clients use it:
//  1. the trace log, created by program identifier as a release script does,
//     traces a small nested procedure, and the lines the debug-output library
//     received are shown;
//  2. a sample release setup gets its links and settings through the shared
//     library's helpers, which report the unlinked fields and log the links;
//  3. a sample document of 18 page images is released to one PDF through the
//     release entry, the conversion server and the merge program; the PDF is
//     left in "qordemo-output" in the current folder.
// The demo keeps its registry in its own working folder, so that it changes
// nothing of the machine's or the user's settings.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Common/QORLIB/clsQORLog.h"
#include "Platform/FormsQt/View.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Folders.h"
#include "Tools/QorDemo/SampleRelease.h"
#include "Tools/QorDemo/SampleSetup.h"

namespace {

void tracedSample(qorlib::_clsQORLog& log) {
  log.FunctionEntryLog("ReleaseSample");
  log.VariableLog("strDocument", rt::Variant("OC42"));
  log.FunctionEntryLog("ExportPages");
  log.VariableLog("lPages", rt::Variant(int32_t{3}));
  log.FunctionExitLog("ExportPages", rt::Variant(true));
  log.ZERRLog(-5, std::string("sample.cpp"), 27);
  log.FunctionExitLog("ReleaseSample");
}

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The release shows its status window where there is a display; it needs none.
  formsqt::startView(argc, argv, formsqt::Display::Optional);
  try {
    fs::path work = sys::createWorkingFolder("qordemo");
    fs::path trace = work / "trace.txt";
    ::setenv("QOR_DEBUG_OUTPUT", trace.c_str(), 1);
    ::setenv("QOR_REGISTRY_MACHINE", (work / "machine.reg").c_str(), 1);
    ::setenv("QOR_REGISTRY_USER", (work / "user.reg").c_str(), 1);

    auto log = rt::CreateObjectAs<qorlib::_clsQORLog>(qorlib::kProgIdQORLog);
    tracedSample(*log);
    std::cout << "Trace lines received by the debug-output library:\n" << contentsOf(trace) << "\n";

    demo::runSampleSetup(std::cout, work);
    std::cout << "\n";

    fs::path output = fs::current_path() / "qordemo-output";
    fs::create_directories(output);
    fs::path images = work / "images";
    fs::create_directories(images);
    demo::runSampleRelease(std::cout, images, output / "OC4242.pdf");
    fs::remove_all(work);
  } catch (const rt::Error& e) {
    std::cerr << "qordemo: error " << e.number() << " (" << e.source() << "): " << e.description() << "\n";
    return 1;
  }
  return 0;
}

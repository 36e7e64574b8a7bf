// The pack's side of the release bench (ReleaseBench.cpp): a program that
// releases the page images it is given once, through the release entry with the
// local engine and the engine's pauses skipped, and ends. The bench times it as
// a whole process, its start and end included, as it times img2pdf.
// Usage: release_bench_run <pdf> <page image>...
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Folders.h"
#include "Platform/System/bench/PauseSkippingClock.h"

namespace {

constexpr int32_t kReleaseDocumentId = 4243;

// Releases `pages` into `pdf`: a document of those pages, the document class's
// PDF settings as the setup panel saves them (the local engine, version 2, with
// its defaults, switched on), and the release entry.
void release(const std::vector<std::string>& pages, const std::string& pdf) {
  rt::Ref<orvane::ReleaseData> data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
  rt::Ref<orvane::MemoryReleaseData> facts = rt::queryInterface<orvane::MemoryReleaseData>(data);
  facts->put_UniqueDocumentId(kReleaseDocumentId);
  facts->put_ImageFilePath(sys::tempFolder());
  for (const std::string& page : pages) facts->AddImageFile(page, true);
  auto settings = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
  settings->put_DrumethVersion("2");
  settings->RestoreDefaults();
  settings->put_Enabled(true);
  settings->SetupSave(data->CustomProperties().get(), nullptr);
  rt::CreateObjectAs<pdfserv::_clsQORPdfRelease>(pdfserv::kProgIdQORPdfRelease)->ReleaseImages(data.get(), pdf);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: release_bench_run <pdf> <page image>...\n");
    return 2;
  }
  try {
    sys::ScopedClock scoped(std::make_shared<qorbench::PauseSkippingClock>());
    release(std::vector<std::string>(argv + 2, argv + argc), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "release_bench_run: the release of %s failed: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}

// The document the local engine releases, checked by the outside readers: its
// pages come from several part files joined by the real merge program, and each
// must render exactly as the page's own one-page PDF from the same image does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

folvex::test::Raster rendered(const std::string& pdf, int page) {
  // A render that fails must not find the one before it.
  const std::string previous = sys::joinPath(sys::tempFolder(), "render.pgm");
  if (sys::fileExists(previous)) sys::deleteFile(previous);
  return folvex::test::renderPage(pdf, page, 40);
}

// 35 pages: three parts of at most 15 pages, joined in two runs of the merge
// program, the second onto a document that has taken a merge already.
TEST(LocalEngineOutputTest, TheReleasedDocumentPassesTheCheckerAndEachPageRendersAsItsImage) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  FOLVEX_REQUIRE_TOOL("pdftoppm");
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);
  stitch::registerProgramFolder(stitch::runningProgramFolder());
  const std::string dir = sys::createWorkingFolder("local-output");

  auto data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
  auto memory = rt::queryInterface<orvane::MemoryReleaseData>(data);
  memory->put_UniqueDocumentId(78);
  memory->put_ImageFilePath(dir);
  constexpr int kPages = 35;
  std::vector<std::string> ownPdfs;  // page n alone, written from the same image
  for (int n = 1; n <= kPages; ++n) {
    // Each page as wide as its number says, so that pages cannot stand in for each other.
    const std::string tiff = folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4, {100 + 4 * n, 120, 100});
    const std::string image = sys::joinPath(dir, "page" + std::to_string(n) + ".tif");
    sys::writeFile(image, tiff);
    memory->AddImageFile(image, true);
    folvex::PdfWriter own;
    for (folvex::PageImage& page : folvex::readPageImages(tiff)) own.addPage(std::move(page));
    ownPdfs.push_back(sys::joinPath(dir, "own" + std::to_string(n) + ".pdf"));
    own.write(ownPdfs.back());
  }
  auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  front->put_DrumethVersion("2");
  front->RestoreDefaults();
  front->put_Enabled(true);
  front->SetupSave(data->CustomProperties().get(), nullptr);

  auto release = rt::CreateObjectAs<_clsQORPdfRelease>(kProgIdQORPdfRelease);
  const std::string pdf = release->ReleaseImages(data.get(), std::nullopt);
  EXPECT_TRUE(folvex::test::qpdfAccepts(pdf));
  ASSERT_EQ(folvex::test::pdfInfo(pdf)["Pages"], std::to_string(kPages));
  for (int n = 1; n <= kPages; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    const folvex::test::Raster want = rendered(ownPdfs[n - 1], 1);
    const folvex::test::Raster got = rendered(pdf, n);
    ASSERT_GT(want.width, 0);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_TRUE(got.gray == want.gray);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pdfserv

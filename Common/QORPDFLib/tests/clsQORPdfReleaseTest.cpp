// The release entry end to end: created by program identifier as a release
// script does, with in-memory release data, the real conversion server and the
// real merge program, on the virtual clock.
#include "Common/QORPDFLib/clsQORPdfRelease.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/tests/BandPages.h"
#include "Common/QORPDFLib/tests/RaisedError.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/FolvexCapture/ServerFaults.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

using test::errorOf;

class ClsQORPdfReleaseTest : public ::testing::Test {
 protected:
  ClsQORPdfReleaseTest() {
    clock_->setAutoAdvance(true);
    stitch::registerProgramFolder(stitch::runningProgramFolder());
    memory_->put_UniqueDocumentId(77);
    memory_->put_ImageFilePath(dir_);
    memory_->AddValue(kTitleHeaderLink, "Invoice 77");
  }
  ~ClsQORPdfReleaseTest() override {
    folvex::clearServerFaults();
    std::filesystem::remove_all(dir_);
  }

  // Saves PDF settings of engine `version` into the document's release setup.
  void saveSettings(const std::string& version) {
    auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
    front->put_DrumethVersion(version);
    front->RestoreDefaults();
    front->put_Enabled(true);
    front->SetupSave(data_->CustomProperties().get(), nullptr);
  }
  // Adds files to the document: 't' a page image, 'd' an electronic document.
  void addFiles(const std::string& kinds) {
    for (char kind : kinds) {
      const std::string path =
          sys::joinPath(dir_, "src" + std::to_string(++files_) + (kind == 't' ? ".tif" : ".doc"));
      sys::writeFile(path, kind == 't' ? folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4) : "text");
      memory_->AddImageFile(path, kind == 't');
    }
  }
  void addFile(const std::string& data, const std::string& extension, bool pageImage) {
    const std::string path = sys::joinPath(dir_, "src" + std::to_string(++files_) + extension);
    sys::writeFile(path, data);
    memory_->AddImageFile(path, pageImage);
  }
  std::string workingDirectory() const { return sys::joinPath(sys::tempFolder(), "0000004D.pt"); }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scopedClock_{clock_};
  std::string dir_ = sys::createWorkingFolder("release");
  rt::Ref<orvane::ReleaseData> data_ = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
  rt::Ref<orvane::MemoryReleaseData> memory_ = rt::queryInterface<orvane::MemoryReleaseData>(data_);
  rt::Ref<_clsQORPdfRelease> release_ = rt::CreateObjectAs<_clsQORPdfRelease>(kProgIdQORPdfRelease);
  int files_ = 0;
};

TEST_F(ClsQORPdfReleaseTest, ReleaseScriptsReachTheMembersByTheirDispatchIds) {
  EXPECT_EQ(release_->idOfName("ReleaseEnabled"), 0x68030000);
  EXPECT_EQ(release_->idOfName("ReleaseImages"), 0x60030001);
  EXPECT_EQ(release_->idOfName("NonImageFileNotification"), 0x68030002);
}

TEST_F(ClsQORPdfReleaseTest, TwentyPagesBecomeOnePdfNamedByTheDocumentIdInTheImageFolder) {
  EXPECT_FALSE(release_->get_ReleaseEnabled(data_.get()));
  saveSettings("2");
  EXPECT_TRUE(release_->get_ReleaseEnabled(data_.get()));
  addFiles(std::string(20, 't'));
  const std::string pdf = release_->ReleaseImages(data_.get(), std::nullopt);
  EXPECT_EQ(pdf, sys::joinPath(dir_, "0000004D.pdf"));
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  std::map<std::string, std::string> info = folvex::test::pdfInfo(pdf);
  EXPECT_EQ(info["Pages"], "20");
  EXPECT_EQ(info["Title"], "Invoice 77");
  EXPECT_FALSE(sys::folderExists(workingDirectory()));
}

TEST_F(ClsQORPdfReleaseTest, NonImageFilesAreLeftOutAndReportedWhenAsked) {
  saveSettings("2");
  addFiles("ttdtt");
  const std::string out = sys::joinPath(dir_, "Report.v2.pdf");
  // Late-bound, as a release script calls it.
  EXPECT_EQ(rt::CStr(rt::callMethod(release_.get(), "ReleaseImages", {rt::Variant(data_), rt::Variant(out)})), out);
  if (folvex::test::toolInstalled("pdfinfo")) {
    EXPECT_EQ(folvex::test::pdfInfo(out)["Pages"], "4");
  }
  rt::setProperty(release_.get(), "NonImageFileNotification", rt::Variant(true));
  rt::Error e = errorOf([&] { release_->ReleaseImages(data_.get(), out); });
  EXPECT_EQ(e.number(), kNonImageFilesIgnored);
  EXPECT_EQ(e.source(), "QORPdfServ4 clsQORPdfRelease.ReleaseImages ");
  EXPECT_EQ(e.description(), "The ReleaseImages method ignores eDocuments.  You need to process eDocuments.");
}

// Once a non-image file's copy is gone the page copies are renumbered in page
// order, which is the order of their hexadecimal numbers: page 17 ("12") stays
// last, and does not move before "2" as the names' text order would put it.
TEST_F(ClsQORPdfReleaseTest, PagesKeepTheirOrderWhenANonImageFileIsLeftOut) {
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  saveSettings("2");
  addFiles("d" + std::string(16, 't'));
  const std::string wide = sys::joinPath(dir_, "wide.tif");
  folvex::samples::Geometry g;
  g.width = 480;
  sys::writeFile(wide, folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4, g));
  memory_->AddImageFile(wide, true);
  std::string pdf;
  const rt::Error e = errorOf([&] { pdf = release_->ReleaseImages(data_.get(), std::nullopt); });
  std::error_code ignored;
  std::filesystem::remove_all(workingDirectory(), ignored);
  ASSERT_EQ(e.number(), 0) << e.description();
  const folvex::test::ToolResult r = folvex::test::runTool({"pdfinfo", "-f", "1", "-l", "99", pdf});
  std::vector<std::string> sizes;
  for (const std::string& line : rt::split(r.output, "\n"))
    if (line.rfind("Page ", 0) == 0 && line.find(" size:") != std::string::npos)
      sizes.push_back(line.substr(line.find(" size:")));
  ASSERT_EQ(sizes.size(), 17u) << r.output;
  for (size_t page = 0; page < 16; ++page) EXPECT_EQ(sizes[page], sizes[0]) << "page " << page + 1;
  EXPECT_NE(sizes[16], sizes[0]) << "the wide page is the last";
}

// The notification is about non-image files only: a document of page images
// is released as usual with it switched on.
TEST_F(ClsQORPdfReleaseTest, TheNotificationLeavesADocumentOfPageImagesAlone) {
  saveSettings("2");
  addFiles("tt");
  release_->put_NonImageFileNotification(true);
  std::string pdf;
  const rt::Error e = errorOf([&] { pdf = release_->ReleaseImages(data_.get(), std::nullopt); });
  EXPECT_EQ(e.number(), 0) << e.description();
  EXPECT_EQ(pdf, sys::joinPath(dir_, "0000004D.pdf"));
  EXPECT_TRUE(sys::fileExists(pdf));
}

TEST_F(ClsQORPdfReleaseTest, ADocumentWithoutPagesGivesNothingWithoutLoadingTheSettings) {
  addFiles("dd");  // no settings saved: loading them would fail on the empty version
  EXPECT_EQ(release_->ReleaseImages(data_.get(), std::nullopt), "");
  release_->put_NonImageFileNotification(true);
  EXPECT_EQ(errorOf([&] { release_->ReleaseImages(data_.get(), std::nullopt); }).number(), kNonImageFilesIgnored);
}

TEST_F(ClsQORPdfReleaseTest, BadSettingsAndOutputNamesFailBeforeAnyFileIsTouched) {
  addFiles("t");
  struct Case {
    const char* version;
    std::optional<std::string> name;
    std::string imagePath;
    int32_t number;
    const char* source;
    const char* description;  // nullptr: the platform's own text
  };
  const std::string missingFolder = sys::joinPath(dir_, "no/such/out.pdf");
  const Case cases[] = {
      {"", std::nullopt, dir_, rt::err::TypeMismatch, nullptr, nullptr},
      {"2", std::nullopt, "  ", static_cast<int32_t>(0x80040200u),
       "clsQORPdfRelease.ReleaseImages clsQORPdfRelease.ReleaseImages ", "ReleaseData.ImageFilePath not set"},
      {"2", std::string("/Report.pdf"), dir_, static_cast<int32_t>(0x80040201u),
       "clsQORPdfRelease.ExtensionTrim clsQORPdfRelease.ReleaseImages ", "Illegal PDF filename and/or path"},
      {"2", missingFolder, dir_, rt::err::PathNotFound,
       "clsQORPdfRelease.RaiseIfBadFileSpec clsQORPdfRelease.ReleaseImages ", nullptr},
      {"7", std::nullopt, dir_, rt::err::InvalidPropertyValue,
       "clsQORPdfRelease.ReleaseImages clsQORPdfRelease.ReleaseImages ", nullptr},
  };
  for (const Case& c : cases) {
    auto data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
    data_ = data;
    memory_ = rt::queryInterface<orvane::MemoryReleaseData>(data_);
    memory_->put_UniqueDocumentId(77);
    memory_->put_ImageFilePath(c.imagePath);
    addFiles("t");
    if (*c.version) saveSettings(c.version);
    rt::Error e = errorOf([&] { release_->ReleaseImages(data_.get(), c.name); });
    EXPECT_EQ(e.number(), c.number) << c.version;
    if (c.source) {
      EXPECT_EQ(e.source(), c.source);
    }
    if (c.description) {
      EXPECT_EQ(e.description(), c.description);
    }
    EXPECT_FALSE(sys::folderExists(workingDirectory()));
  }
}

// A copy of a non-image file that cannot be removed fails the release with the
// step that failed, the clean-up and the entry named in the source; the working
// directory is left for the next release of the document to empty.
TEST_F(ClsQORPdfReleaseTest, AFailedCleanUpOfNonImageCopiesNamesItsStep) {
  saveSettings("2");
  addFiles("tdt");
  rt::Error e(0, "", "");
  {
    sys::ScopedFault held(sys::Fault::RefuseDelete, sys::joinPath(workingDirectory(), "0000004D"));
    e = errorOf([&] { release_->ReleaseImages(data_.get(), std::nullopt); });
  }
  std::error_code ignored;
  const bool left = sys::folderExists(workingDirectory());
  std::filesystem::remove_all(workingDirectory(), ignored);
  EXPECT_EQ(e.number(), 75) << e.description();
  EXPECT_TRUE(e.source().ends_with(" clsQORPdfRelease.DeleteNonImageFiles  clsQORPdfRelease.ReleaseImages "))
      << e.source();
  EXPECT_TRUE(left);
}

TEST_F(ClsQORPdfReleaseTest, AFailedConversionKeepsAFileAlreadyAtTheOutputName) {
  saveSettings("2");
  addFiles("tt");
  const std::string out = sys::joinPath(dir_, "kept.pdf");
  sys::writeFile(out, "earlier release");
  folvex::ScopedServerFault fault("ProcessFile", folvex::code::FileCorrupt);
  rt::Error e = errorOf([&] { release_->ReleaseImages(data_.get(), out); });
  EXPECT_EQ(e.number(), folvex::code::FileCorrupt);
  EXPECT_EQ(e.source(), "clsQORPdfBack.Process15Files clsQORPdfRelease.ReleaseImages ");
  EXPECT_EQ(sys::readFile(out), "earlier release");
}

// A release of document 77 that stopped halfway left the copies of its five
// pages in the working directory's copies folder; a later release of a
// three-page document with the same id releases its own three pages only.
TEST_F(ClsQORPdfReleaseTest, CopiesLeftByAnInterruptedReleaseAreNoPagesOfTheNextOne) {
  FOLVEX_REQUIRE_TOOL("pdftoppm");
  saveSettings("2");
  const std::string leftOver = sys::joinPath(workingDirectory(), "0000004D");
  sys::createFolders(leftOver);
  for (int n = 1; n <= 5; ++n)
    sys::writeFile(sys::joinPath(leftOver, std::to_string(n) + ".tif"), test::bandTiff({6}));
  addFile(test::bandTiff({0, 1}), ".tif", true);
  addFile(test::bandTiff({2}), ".tif", true);
  const std::string pdf = release_->ReleaseImages(data_.get(), std::nullopt);
  EXPECT_EQ(test::bandsOfPdf(pdf), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(sys::folderExists(workingDirectory()));
}

// The export numbers copies per page, so a non-image file after a multi-page
// page image is not the copy numbered by its item; whichever extension it has,
// the pages released are the page images' pages, in order.
TEST_F(ClsQORPdfReleaseTest, ANonImageFileAfterAMultiPageImageLeavesEveryPageInItsPlace) {
  FOLVEX_REQUIRE_TOOL("pdftoppm");
  saveSettings("2");
  addFile(test::bandTiff({0, 1, 2}), ".tif", true);
  addFile(test::bandTiff({6}), ".tif", false);  // an electronic document that is a TIFF file
  addFile(test::bandTiff({3}), ".tif", true);
  addFile("an electronic document", ".doc", false);
  addFile(test::bandTiff({4, 5}), ".tif", true);
  const std::string pdf = release_->ReleaseImages(data_.get(), std::nullopt);
  EXPECT_EQ(test::bandsOfPdf(pdf), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace pdfserv

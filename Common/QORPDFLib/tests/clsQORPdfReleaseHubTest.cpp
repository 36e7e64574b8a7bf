// The release entry with engine version 3: created by program identifier as a
// release script does, with in-memory release data, against a hub that the hub
// server keeps. The export table, the drop it leaves without waiting, and the
// PDF it delivers after a wait. On the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Common/QORPDFLib/tests/BandPages.h"
#include "Common/QORPDFLib/tests/RaisedError.h"
#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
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

namespace hub = folvex::hub;
using test::errorOf;
using namespace std::chrono_literals;

class ReleaseHubTest : public ::testing::Test {
 protected:
  ReleaseHubTest() {
    clock_->setAutoAdvance(true);
    hub::createWorkflow(server_->paths(), {"WF1"}, "test");
    wf_ = hub::workflowFolders(server_->paths(), "WF1");
    memory_->put_UniqueDocumentId(77);
    memory_->put_ImageFilePath(dir_);
    memory_->AddValue(kTitleHeaderLink, "Invoice 77");
  }
  ~ReleaseHubTest() override {
    sys::clearFaults();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::remove_all(hubFolder_, ignored);
  }

  // Engine-version-3 settings for WF1 of the hub.
  void saveSettings(int32_t inputImageType, bool wait, bool deleteHungDoc = false) {
    auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
    front->put_DrumethVersion("3");
    front->RestoreDefaults();
    front->put_Enabled(true);
    front->put_WorkgroupHub(hubFolder_);
    front->put_Workflow("WF1");
    front->put_WatchedFolder(wf_.watchedFolder);
    front->put_OutputFolder(wf_.outputFolder);
    front->put_OutputMachine("HUBPC");
    front->put_InputImageType(inputImageType);
    front->put_WaitForPDFStatus(wait);
    front->put_DeleteHungDoc(deleteHungDoc);
    front->SetupSave(data_->CustomProperties().get(), nullptr);
  }
  // Adds the document's files, in order.
  void addFile(const std::string& data, const std::string& extension, bool pageImage = true) {
    const std::string path = sys::joinPath(dir_, "src" + std::to_string(++files_) + extension);
    sys::writeFile(path, data);
    memory_->AddImageFile(path, pageImage);
  }
  void addG4Pages(int n) {
    for (int i = 0; i < n; ++i) addFile(folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4), ".tif");
  }
  // Inside the status window: one pass of the server, then the events until the
  // wait has its outcome.
  void serverConvertsDuringTheWait() {
    user_.inModal([this](forms::Form& f) {
      server_->runOnce();
      EXPECT_TRUE(rt::waitPumping([&] { return !f.Visible(); }, std::chrono::steady_clock::now() + 30s));
    });
  }
  std::string watched(const std::string& name) const { return sys::joinPath(wf_.watchedFolder, name); }
  std::string hubOutput() const { return sys::joinPath(wf_.outputFolder, "OC77.pdf"); }
  std::string workingDirectory() const { return sys::joinPath(sys::tempFolder(), "0000004D.pt"); }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped_{clock_};
  forms::ScriptedUser user_;
  std::string dir_ = sys::createWorkingFolder("release");
  std::string hubFolder_ = sys::createWorkingFolder("hub");
  std::unique_ptr<hub::HubServer> server_ = std::make_unique<hub::HubServer>(hubFolder_);
  hub::Workflow wf_;
  rt::Ref<orvane::ReleaseData> data_ = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
  rt::Ref<orvane::MemoryReleaseData> memory_ = rt::queryInterface<orvane::MemoryReleaseData>(data_);
  rt::Ref<_clsQORPdfRelease> release_ = rt::CreateObjectAs<_clsQORPdfRelease>(kProgIdQORPdfRelease);
  int files_ = 0;
};

// Without waiting the release returns the hub's output name at once and leaves
// the drop in the watched folder: the export table decides the page files'
// extension, and non-image files are left out of the pages.
TEST_F(ReleaseHubTest, WithoutWaitingTheDropIsLeftAndTheHubsOutputNameReturned) {
  struct Case {
    int32_t type;
    const char* extension;
  };
  const Case cases[] = {{995, ".tif"}, {997, ".jpg"}, {998, ".pcx"}, {1234, ".tif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    data_ = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
    memory_ = rt::queryInterface<orvane::MemoryReleaseData>(data_);
    memory_->put_UniqueDocumentId(77);
    memory_->put_ImageFilePath(dir_);
    saveSettings(c.type, false);
    addG4Pages(1);
    addFile("an electronic document", ".doc", false);
    addG4Pages(1);

    EXPECT_EQ(release_->ReleaseImages(data_.get(), std::nullopt), hubOutput());
    const std::string ext = c.extension;
    EXPECT_TRUE(sys::fileExists(watched("OC77" + ext + ".job")));
    EXPECT_TRUE(sys::fileExists(watched("OC77_00001" + ext)));
    EXPECT_TRUE(sys::fileExists(watched("OC77_00002" + ext)));
    EXPECT_FALSE(sys::fileExists(watched("OC77_00003" + ext)));
    EXPECT_EQ(sys::readFile(watched("OC77" + ext + ".end")), "END FILE\r\n");
    EXPECT_FALSE(sys::folderExists(workingDirectory()));
    for (const sys::DirEntry& e : sys::listFolder(wf_.watchedFolder)) sys::deleteFile(watched(e.name));
  }
}

TEST_F(ReleaseHubTest, AfterTheWaitTheHubsPdfTakesThePlaceOfTheGivenName) {
  saveSettings(995, true);
  addG4Pages(3);
  const std::string out = sys::joinPath(dir_, "Report.pdf");
  sys::writeFile(out, "earlier release");
  serverConvertsDuringTheWait();
  EXPECT_EQ(release_->ReleaseImages(data_.get(), out), out);
  user_.expectDone();
  folvex::test::PdfFacts facts;
  ASSERT_TRUE(folvex::test::checkStructure(sys::readFile(out), &facts));
  EXPECT_EQ(facts.pages, 3);
  EXPECT_EQ(facts.info["Title"], "Invoice 77");
  EXPECT_FALSE(sys::fileExists(hubOutput()));
  EXPECT_FALSE(sys::folderExists(workingDirectory()));
}

// A document of mixed pages (a three-page Group 4 TIFF, a colour JPEG, a grey
// JPEG, an electronic document that is a TIFF file, a Group 4 page) releases the
// page images' pages in order, and nothing else, through the local engine and
// through the hub in every input image type; each page is told by its picture.
TEST_F(ReleaseHubTest, MixedPagesThroughTheHubGiveTheSamePagesAsTheLocalEngine) {
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  FOLVEX_REQUIRE_TOOL("pdftoppm");
  auto mixedDocument = [&] {
    data_ = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
    memory_ = rt::queryInterface<orvane::MemoryReleaseData>(data_);
    memory_->put_UniqueDocumentId(77);
    memory_->put_ImageFilePath(dir_);
    addFile(test::bandTiff({0, 1, 2}), ".tif");
    addFile(test::bandJpeg(3, img::Pixels::Rgb), ".jpg");
    addFile(test::bandJpeg(4, img::Pixels::Gray), ".jpg");
    addFile(test::bandTiff({6}), ".tif", false);
    addFile(test::bandTiff({5}), ".tif");
  };
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5};

  auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  mixedDocument();
  front->put_DrumethVersion("2");
  front->RestoreDefaults();
  front->put_Enabled(true);
  front->SetupSave(data_->CustomProperties().get(), nullptr);
  stitch::registerProgramFolder(stitch::runningProgramFolder());
  const std::string local = sys::joinPath(dir_, "local.pdf");
  ASSERT_EQ(release_->ReleaseImages(data_.get(), local), local);
  EXPECT_EQ(test::bandsOfPdf(local), expected);

  for (int32_t type : {995, 996, 997, 998}) {
    SCOPED_TRACE(type);
    mixedDocument();
    saveSettings(type, true);
    serverConvertsDuringTheWait();
    const std::string viaHub = sys::joinPath(dir_, "hub" + std::to_string(type) + ".pdf");
    EXPECT_EQ(release_->ReleaseImages(data_.get(), viaHub), viaHub);
    EXPECT_EQ(test::bandsOfPdf(viaHub), expected);
  }
}

// Copies left in the working directory by an interrupted release of the same
// document id are not dropped as pages of the next one.
TEST_F(ReleaseHubTest, CopiesLeftByAnInterruptedReleaseAreNotDropped) {
  saveSettings(995, false);
  const std::string leftOver = sys::joinPath(workingDirectory(), "0000004D");
  sys::createFolders(leftOver);
  for (int n = 1; n <= 5; ++n)
    sys::writeFile(sys::joinPath(leftOver, std::to_string(n) + ".tif"), test::bandTiff({6}));
  addFile(test::bandTiff({0, 1, 2}), ".tif");
  EXPECT_EQ(release_->ReleaseImages(data_.get(), std::nullopt), hubOutput());
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(img::readImage(sys::readFile(watched("OC77_0000" + std::to_string(n) + ".tif"))).size(), 1u) << n;
  EXPECT_FALSE(sys::fileExists(watched("OC77_00004.tif")));
}

// The hub's folders cannot be watched (every inotify instance of the user taken
// by other programs): the Notifier reads the hub at intervals, so the wait still
// sees the job end and the release delivers its PDF.
TEST_F(ReleaseHubTest, WithoutChangeNotificationTheWaitStillEndsWithTheHubsPdf) {
  sys::ScopedFault refused(sys::Fault::RefuseWatch, hubFolder_);
  saveSettings(995, true);
  addG4Pages(2);
  serverConvertsDuringTheWait();
  EXPECT_EQ(release_->ReleaseImages(data_.get(), std::nullopt), hubOutput());
  user_.expectDone();
  folvex::test::PdfFacts facts;
  ASSERT_TRUE(folvex::test::checkStructure(sys::readFile(hubOutput()), &facts));
  EXPECT_EQ(facts.pages, 2);
}

TEST_F(ReleaseHubTest, AfterTheWaitWithoutANameTheHubsPdfIsTheResult) {
  saveSettings(995, true);
  addG4Pages(2);
  serverConvertsDuringTheWait();
  EXPECT_EQ(release_->ReleaseImages(data_.get(), std::nullopt), hubOutput());
  folvex::test::PdfFacts facts;
  ASSERT_TRUE(folvex::test::checkStructure(sys::readFile(hubOutput()), &facts));
  EXPECT_EQ(facts.pages, 2);
}

// Without the wait the hub's PDF does not exist yet when the release returns, so
// a name to deliver it under is refused before anything is touched.
TEST_F(ReleaseHubTest, ANameWithoutWaitingIsRefusedBeforeAnythingIsDropped) {
  saveSettings(995, false);
  addG4Pages(1);
  const rt::Error e = errorOf([&] { release_->ReleaseImages(data_.get(), sys::joinPath(dir_, "Report.pdf")); });
  EXPECT_EQ(e.number(), 5);
  EXPECT_EQ(e.source(), "clsQORPdfRelease.ReleaseImages clsQORPdfRelease.ReleaseImages ");
  EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
  EXPECT_FALSE(sys::folderExists(workingDirectory()));
}

TEST_F(ReleaseHubTest, AFullDiskAtTheFinalCopyKeepsTheEarlierPdf) {
  saveSettings(995, true);
  addG4Pages(1);
  const std::string out = sys::joinPath(dir_, "Report.pdf");
  sys::writeFile(out, "earlier release");
  user_.inModal([this](forms::Form& f) {
    sys::addFault(sys::Fault::DiskFull, dir_);
    server_->runOnce();
    rt::waitPumping([&] { return !f.Visible(); }, std::chrono::steady_clock::now() + 30s);
  });
  const rt::Error e = errorOf([&] { release_->ReleaseImages(data_.get(), out); });
  EXPECT_EQ(e.number(), 61);
  EXPECT_EQ(e.source(), "clsQORPdfRelease.DeliverHubOutput clsQORPdfRelease.ReleaseImages ");
  EXPECT_EQ(sys::readFile(out), "earlier release");
  EXPECT_EQ(sys::listFolder(dir_, "*.pdf").size(), 1u);
}

TEST_F(ReleaseHubTest, AFailedHubJobReachesTheReleaseScriptWithItsMessage) {
  saveSettings(995, true);
  addG4Pages(1);
  server_->setOutcome({hub::Ending::Hung, {"Scanner page unreadable"}});
  serverConvertsDuringTheWait();
  const rt::Error e = errorOf([&] { release_->ReleaseImages(data_.get(), std::nullopt); });
  EXPECT_EQ(e.number(), static_cast<int32_t>(0x8004021Du));
  EXPECT_EQ(e.source(), "clsQORPdfBack.WaitForStatus clsQORPdfRelease.ReleaseImages ");
  EXPECT_EQ(e.description(),
            "Processing error has occurred.  Document 'OC77' is in error.    0: Scanner page unreadable ");
  EXPECT_FALSE(sys::folderExists(workingDirectory()));
}

// The setup's "delete hung documents" reaches the wait: the hung document is
// removed from the hub, and the message says so.
TEST_F(ReleaseHubTest, AHungJobOfASetupThatDeletesHungDocumentsIsRemovedFromTheHub) {
  saveSettings(995, true, true);
  addG4Pages(1);
  server_->setOutcome({hub::Ending::Hung, {"Scanner page unreadable"}});
  serverConvertsDuringTheWait();
  const rt::Error e = errorOf([&] { release_->ReleaseImages(data_.get(), std::nullopt); });
  EXPECT_EQ(e.number(), static_cast<int32_t>(0x8004021Du));
  EXPECT_EQ(e.description(),
            "Processing error has occurred.  Document 'OC77' was removed from Folvex Capture.  0: Scanner page unreadable ");
}

}  // namespace
}  // namespace pdfserv

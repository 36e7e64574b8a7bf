// The runner's whole road on its own first-start content, as a person travels it:
// Import... on a form type with the dialog's defaults (the pack's sample pages,
// moved to release), Release on the new batch's document through "PDF Release"
// (the sample PDF release script, engine 2), and a PDF of every sample page where
// the release setup says. The engines' pauses run on the virtual clock.
#include <gmock/gmock.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"
#include "Tools/ZudRunner-OC5/RunnerFirstStart.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"
#include "Tools/ZudRunner-OC5/frmImport.h"

namespace zud::testing {
namespace {

using ::testing::ElementsAre;

// The runner's first-start content in a fresh database, the batch viewer on a host
// form, a scripted user and the viewer's errors; the engines' pauses run on the
// virtual clock.
class SampleRoad : public ::testing::Test {
 protected:
  SampleRoad() {
    clock->setAutoAdvance(true);
    // No capture product installed: the runner's start names its own folder.
    stitch::registerRunningProgramFolderIfMissing();
    orvane::CaptureDbSeed(db).addUser("admin", "made-for-this-test");
    addSampleContent(db);
    w = clsOrvaneWrapper::create({"admin", "made-for-this-test"}, db);
  }
  ~SampleRoad() override {
    if (host->loaded()) forms::Unload(*host);
  }
  void showViewer() {
    viewer = &forms::siteUserControl<QORBatchViewer>(*host, "viewer");
    viewer->wrapperSource = [this] { return w; };
    viewer->Error = [this](int32_t code, const std::string& msg) {
      errors.push_back(std::to_string(code) + " : " + msg);
    };
    viewer->Move(0, 0, 6000, 6000);
    host->Show();
  }
  void rightClick(const std::string& key) {
    forms::TreeNode* n = viewer->tvUpgrade.Nodes().find(key);
    ASSERT_NE(n, nullptr) << key;
    viewer->tvUpgrade.userClickNode(*n, forms::button::Right);
  }
  // Import... with the dialog as it comes up: 1 document of the 6 sample files, moved
  // to release. The key of its node.
  std::string importOneDocument() {
    user.choosePopupItem("Import...").clickOn("cmdOk");
    rightClick(kFormKey);
    forms::TreeNode* form = viewer->tvUpgrade.Nodes().find(kFormKey);
    EXPECT_EQ(form->Children(), 1);
    return form->Children() > 0 ? form->children()[0]->Key() : std::string();
  }
  std::vector<std::string> pdfsReleased() {
    std::vector<std::string> pdfs;
    if (!sys::folderExists(sampleReleaseFolder(db))) return pdfs;
    for (const sys::DirEntry& e : sys::listFolder(sampleReleaseFolder(db), "*.pdf")) pdfs.push_back(e.name);
    return pdfs;
  }

  static constexpr const char* kFormKey = "DOC_KEY::Sample Documents:Invoices:Invoice Form";
  std::shared_ptr<sys::VirtualClock> clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped{clock};
  std::string folder = sys::createWorkingFolder("road");
  std::string db = sys::joinPath(folder, "capture.db");
  rt::Ref<clsOrvaneWrapper> w;
  forms::ScriptedUser user;
  rt::Ref<forms::Form> host = rt::make<forms::Form>();
  QORBatchViewer* viewer = nullptr;
  std::vector<std::string> errors;
};

TEST_F(SampleRoad, AnImportedSampleBatchReleasesThroughThePdfReleaseScriptToOnePdfOfEveryPage) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  showViewer();
  const std::string documentKey = importOneDocument();

  user.choosePopupItem("Release");
  rightClick(documentKey);
  user.expectDone();
  EXPECT_THAT(errors, ElementsAre());

  const std::vector<std::string> pdfs = pdfsReleased();
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = sys::joinPath(sampleReleaseFolder(db), pdfs[0]);
  EXPECT_EQ(folvex::test::runTool({"qpdf", "--check", pdf}).exitCode, 0);
  // 01, 02 and 04 are one page each, 05 three, the photos 03 and 06 one each.
  EXPECT_EQ(folvex::test::pdfInfo(pdf)["Pages"], "8");
}

// The same road with PDF release switched off in the setup and released batches not
// kept: the release is refused with the script's reason, no PDF is written and the
// batch stays.
TEST_F(SampleRoad, ABatchReleasedThroughASetupWithPdfReleaseOffStaysAndIsReported) {
  w->SetActiveBatchDef("Sample Documents");
  w->SetActiveDocDef("Invoices");
  w->ActiveReleaseSetup = w->ReleaseSetup();
  auto setup = w->CreateSetupDataObject();
  setup->CustomProperties()->Add("PDF Enabled", "False");
  setup->Commit();
  setup = nullptr;
  std::vector<std::string> log;
  w->Log.connect([&](const std::string& line) { log.push_back(line); });

  showViewer();
  const std::string documentKey = importOneDocument();
  user.choosePopupItem("Keep after release");  // off: a released batch would be deleted
  rightClick(documentKey);
  ASSERT_FALSE(viewer->mnuDocumentKeepAfterRelease.Checked());

  user.choosePopupItem("Release");
  rightClick(documentKey);
  user.expectDone();
  EXPECT_EQ(errors.size(), 1u);
  bool named = false;
  for (const std::string& line : log) named = named || line.find("PDF release is switched off") != std::string::npos;
  EXPECT_TRUE(named) << ::testing::PrintToString(log);
  EXPECT_THAT(pdfsReleased(), ElementsAre());
  viewer->Refresh(false);
  EXPECT_NE(viewer->tvUpgrade.Nodes().find(documentKey), nullptr) << "the batch is kept";
}

}  // namespace
}  // namespace zud::testing

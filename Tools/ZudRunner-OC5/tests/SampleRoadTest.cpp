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

TEST(SampleRoadTest, AnImportedSampleBatchReleasesThroughThePdfReleaseScriptToOnePdfOfEveryPage) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);
  // No capture product installed: the runner's start names its own folder.
  stitch::registerRunningProgramFolderIfMissing();

  const std::string folder = sys::createWorkingFolder("road");
  const std::string db = sys::joinPath(folder, "capture.db");
  orvane::CaptureDbSeed(db).addUser("admin", "made-for-this-test");
  addSampleContent(db);
  rt::Ref<clsOrvaneWrapper> w = clsOrvaneWrapper::create({"admin", "made-for-this-test"}, db);

  forms::ScriptedUser user;
  rt::Ref<forms::Form> host = rt::make<forms::Form>();
  QORBatchViewer& viewer = forms::siteUserControl<QORBatchViewer>(*host, "viewer");
  std::vector<std::string> errors;
  viewer.wrapperSource = [&] { return w; };
  viewer.Error = [&](int32_t code, const std::string& msg) { errors.push_back(std::to_string(code) + " : " + msg); };
  viewer.Move(0, 0, 6000, 6000);
  host->Show();
  auto rightClick = [&](const std::string& key) {
    forms::TreeNode* n = viewer.tvUpgrade.Nodes().find(key);
    ASSERT_NE(n, nullptr) << key;
    viewer.tvUpgrade.userClickNode(*n, forms::button::Right);
  };

  // Import... with the dialog as it comes up: 1 document of the 6 sample files, moved to release.
  const std::string formKey = "DOC_KEY::Sample Documents:Invoices:Invoice Form";
  user.choosePopupItem("Import...").clickOn("cmdOk");
  rightClick(formKey);
  forms::TreeNode* form = viewer.tvUpgrade.Nodes().find(formKey);
  ASSERT_EQ(form->Children(), 1);
  const std::string documentKey = form->children()[0]->Key();

  user.choosePopupItem("Release");
  rightClick(documentKey);
  user.expectDone();
  EXPECT_THAT(errors, ElementsAre());

  std::vector<std::string> pdfs;
  for (const sys::DirEntry& e : sys::listFolder(sampleReleaseFolder(db))) {
    if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".pdf") pdfs.push_back(e.name);
  }
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = sys::joinPath(sampleReleaseFolder(db), pdfs[0]);
  EXPECT_EQ(folvex::test::runTool({"qpdf", "--check", pdf}).exitCode, 0);
  // 01, 02 and 04 are one page each, 05 three, the photos 03 and 06 one each.
  EXPECT_EQ(folvex::test::pdfInfo(pdf)["Pages"], "8");
  forms::Unload(*host);
}

}  // namespace
}  // namespace zud::testing

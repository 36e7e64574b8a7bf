// The sample script's setup as a person does it: the release controller opens the
// form from a release setup of the capture database, the person changes the PDF
// title link in the version-2 panel and clicks OK; the setup in the database holds
// the new link.
#include <gtest/gtest.h>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/OrvaneCapture/ReleaseScripts.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/Path.h"
#include "Samples/PdfReleaseScript/clsSamplePdfScript.h"

namespace samplepdf {
namespace {

using namespace orvane;
using namespace orvane::testing;

class SampleSetupTest : public ::testing::Test {
 protected:
  SampleSetupTest() {
    seedDefault(files.path);
    CaptureDbSeed seed(files.path);
    SeedReleaseScript script{"Sample PDF Release"};
    script.progId = "SamplePdfScript.PdfRelease";
    seed.addReleaseScript(script);
    seed.addReleaseSetup({"Accounts", "Invoices", "Sample PDF Release", "", files.folder,
                          {{"Drumeth Version", "2"}, {"PDF Enabled", "True"}},
                          {{"Batch Name", 2, "PDF Title Header Link"}}});
    admin = loggedIn(files.path)->OpenAdminDatabase();
    batchDef = itemAs<BatchDef>(admin->BatchDefs(), rt::Variant("Accounts"));
    docDef = itemAs<DocDef>(batchDef->DocDefs(), rt::Variant("Invoices"));
  }
  // The title link of the setup as the database holds it: source type and source.
  std::pair<int32_t, std::string> storedTitleLink() {
    auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
    EXPECT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
    for (const rt::Variant& v : setup->Links()->enumerate()) {
      auto link = rt::queryInterface<ReleaseLink>(v.asObject());
      if (link->get_Destination() == "PDF Title Header Link") return {link->get_SourceType(), link->get_Source()};
    }
    return {-1, "<none>"};
  }

  CaptureDbFiles files;
  rt::Ref<AdminDatabase> admin;
  rt::Ref<BatchDef> batchDef;
  rt::Ref<DocDef> docDef;
  forms::ScriptedUser user;
};

TEST_F(SampleSetupTest, TheTitleLinkChangedInTheSetupFormIsSavedInTheDatabaseByOk) {
  auto controller = rt::CreateObjectAs<ReleaseController>(kProgIdReleaseController);
  ASSERT_EQ(controller->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0)
      << controller->get_LastError();
  user.inModal([&](forms::Form& form) {
    EXPECT_EQ(form.typeName(), "frmSamplePdfSetup");
    form.control<forms::TabbedDialog>("SSTab1").userClickTab(1);  // "Conversion Server"
    auto& panel = form.control<forms::UserControl>("QORPdf1");
    auto& grid = panel.control<forms::UserControl>("PDFHeaderLinks");
    auto& title = static_cast<forms::TextBox&>(grid.findArray("txtIndexData")->Item(0));
    user.click(title);
    user.choosePopupItem("Text Constant");
    user.pressKey(title, forms::key::Space);
    user.type(title, "Quarterly report");
    user.pressKey(form, forms::key::Tab);
    user.click(form.control<forms::UserControl>("QORContainer1").control<forms::CommandButton>("cmdOK"));
  });
  EXPECT_EQ(controller->RunUI(), 0) << controller->get_LastError();
  user.expectDone();
  EXPECT_EQ(storedTitleLink(), (std::pair<int32_t, std::string>{1, "Quarterly report"}));
}

TEST_F(SampleSetupTest, CancelWithoutAChangeLeavesTheSetupAndAnswersNothingDone) {
  auto controller = rt::CreateObjectAs<ReleaseController>(kProgIdReleaseController);
  ASSERT_EQ(controller->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
  user.inModal([&](forms::Form& form) {
    user.click(form.control<forms::UserControl>("QORContainer1").control<forms::CommandButton>("cmdCancel"));
  });
  EXPECT_EQ(controller->RunUI(), 2);
  EXPECT_EQ(storedTitleLink(), (std::pair<int32_t, std::string>{2, "Batch Name"}));
}

// With the hub engine the form names the hub's output folder itself: that of the
// workflow watching the chosen watched folder, as the hub's settings give it.
TEST_F(SampleSetupTest, OkWithTheHubEngineStoresTheOutputFolderOfTheWatchedFoldersWorkflow) {
  const std::string hubDir = sys::joinPath(files.folder, "hub");
  const folvex::hub::HubPaths hub(hubDir);
  folvex::hub::createHubTree(hub);
  folvex::hub::createWorkflow(hub, {"Other"}, "test");
  folvex::hub::createWorkflow(hub, {"Letters", "drop", "/srv/pdfs/letters"}, "test");
  const std::string watched = sys::joinPath(hubDir, "WORKFLOWS/Letters/drop");
  {
    auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
    ASSERT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
    auto settings = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
    settings->put_DrumethVersion("3");
    settings->RestoreDefaults();
    settings->put_Enabled(true);
    settings->put_WorkgroupHub(hubDir);
    settings->put_Workflow("Letters");
    settings->put_InputImageType(995);
    settings->SetupSave(setup->CustomProperties().get(), nullptr);
    setup->Commit();
  }
  auto controller = rt::CreateObjectAs<ReleaseController>(kProgIdReleaseController);
  ASSERT_EQ(controller->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
  sys::ScriptedDialogs dialogs;  // a message (the panel's check failing) is recorded
  dialogs.answerMessageBox(sys::mb::OK);
  sys::setDialogs(&dialogs);
  user.inModal([&](forms::Form& form) {
    form.control<forms::TabbedDialog>("SSTab1").userClickTab(2);  // "Workgroup Hub"
    auto& box = form.control<forms::UserControl>("QORPdf31").control<forms::TextBox>("txtWatchedFolder");
    user.click(box);
    user.type(box, watched);
    user.click(form.control<forms::UserControl>("QORContainer1").control<forms::CommandButton>("cmdOK"));
  });
  const int32_t ran = controller->RunUI();
  sys::setDialogs(nullptr);
  EXPECT_EQ(ran, 0) << controller->get_LastError();
  for (const auto& r : dialogs.requests()) ADD_FAILURE() << "said: " << r.prompt;

  auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
  ASSERT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
  auto stored = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
  stored->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), nullptr);
  EXPECT_EQ(stored->get_OutputFolder(), "/srv/pdfs/letters");
  EXPECT_EQ(stored->get_WatchedFolder(), watched);
}

}  // namespace
}  // namespace samplepdf

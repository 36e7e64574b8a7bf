// The sample script's setup as a person does it: the release controller opens the
// form from a release setup of the capture database, the person changes the PDF
// title link in the version-2 panel and clicks OK; the setup in the database holds
// the new link.
#include <gtest/gtest.h>

#include "Common/QORPDFLib/clsQORPdfFront.h"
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

}  // namespace
}  // namespace samplepdf

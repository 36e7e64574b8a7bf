// The sample script's setup as a person does it: the release controller opens the
// form from a release setup of the capture database, the person changes the PDF
// title link in the version-2 panel and clicks OK; the setup in the database holds
// the new link.
#include <gtest/gtest.h>

#include <functional>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/OptionButton.h"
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

  // The setup form as the release controller opens it, with a person acting in it;
  // the messages it says are answered OK and kept. The status RunUI answers.
  int32_t runForm(const std::function<void(forms::Form&)>& person) {
    auto controller = rt::CreateObjectAs<ReleaseController>(kProgIdReleaseController);
    EXPECT_EQ(controller->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
    sys::ScriptedDialogs dialogs;
    for (int i = 0; i < 4; ++i) dialogs.answerMessageBox(sys::mb::OK);
    sys::setDialogs(&dialogs);
    user.inModal(person);
    int32_t ran = -1;
    try {
      ran = controller->RunUI();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    sys::setDialogs(nullptr);
    for (const auto& r : dialogs.requests()) said.push_back(r.prompt);
    return ran;
  }
  // A panel's own button, enabled exactly while the panel is.
  static forms::CommandButton& restoreButton(forms::Form& form, const char* panel) {
    return form.control<forms::UserControl>(panel).control<forms::CommandButton>("cmdRestoreDefaults");
  }
  void clickOk(forms::Form& form) {
    user.click(form.control<forms::UserControl>("QORContainer1").control<forms::CommandButton>("cmdOK"));
  }
  // The PDF settings the database holds for the setup.
  rt::Ref<pdfserv::_clsQORPdfFront> storedSettings() {
    auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
    EXPECT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
    auto stored = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
    stored->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), nullptr);
    return stored;
  }
  // A hub with the workflows "Other" and "Letters", which watches ".../Letters/drop";
  // its folder.
  std::string makeHub() {
    const std::string hubDir = sys::joinPath(files.folder, "hub");
    const folvex::hub::HubPaths hub(hubDir);
    folvex::hub::createHubTree(hub);
    folvex::hub::createWorkflow(hub, {"Other"}, "test");
    folvex::hub::createWorkflow(hub, {"Letters", "drop", "/srv/pdfs/letters"}, "test");
    return hubDir;
  }
  // Stores the setup as the hub engine's panel saves it, for the hub given and its
  // workflow "Letters", with or without the watched and output folders.
  void storeHubSetup(const std::string& hubDir, bool withFolders = true) {
    auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
    ASSERT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
    auto settings = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
    settings->put_DrumethVersion("3");
    settings->RestoreDefaults();
    settings->put_Enabled(true);
    settings->put_WorkgroupHub(hubDir);
    settings->put_Workflow("Letters");
    if (withFolders) {
      settings->put_WatchedFolder(sys::joinPath(hubDir, "WORKFLOWS/Letters/drop"));
      settings->put_OutputFolder("/srv/pdfs/letters");
    }
    settings->put_InputImageType(995);
    settings->SetupSave(setup->CustomProperties().get(), nullptr);
    setup->Commit();
  }

  // A setup of the conversion server with PDF release on, as the fixture starts.
  void storeEngine2Setup() {
    auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
    ASSERT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
    setup->CustomProperties()->RemoveAll();
    setup->CustomProperties()->Add("Drumeth Version", "2");
    setup->CustomProperties()->Add("PDF Enabled", "True");
    setup->Commit();
  }
  // The person names the hub and the watched folder in the hub panel, where it
  // does not show them yet.
  void nameHubFolders(forms::Form& form, const std::string& hubDir, const std::string& watched) {
    auto& panel = form.control<forms::UserControl>("QORPdf31");
    for (auto [name, text] : {std::pair{"txtWorkgroupHub", hubDir}, std::pair{"txtWatchedFolder", watched}}) {
      auto& box = panel.control<forms::TextBox>(name);
      if (box.Text() == text) continue;
      user.click(box);
      user.type(box, text);
    }
  }

  std::vector<std::string> said;  // what the form's message boxes said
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
  const std::string hubDir = makeHub();
  const std::string watched = sys::joinPath(hubDir, "WORKFLOWS/Letters/drop");
  storeHubSetup(hubDir, false);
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

// A setup saved for the conversion server is switched to the hub: the person picks
// the hub engine, names the hub and the watched folder and clicks OK; the setup is
// stored for the hub, and the form opens on it again.
TEST_F(SampleSetupTest, ASetupOfEngine2IsSwitchedToTheHubAndOpensOnItAgain) {
  const std::string hubDir = makeHub();
  const std::string watched = sys::joinPath(hubDir, "WORKFLOWS/Letters/drop");
  ASSERT_EQ(runForm([&](forms::Form& form) {
    user.click(form.control<forms::OptionButton>("optHub"));
    form.control<forms::TabbedDialog>("SSTab1").userClickTab(2);
    auto& panel = form.control<forms::UserControl>("QORPdf31");
    for (const char* name : {"txtWorkgroupHub", "txtWatchedFolder"})
      EXPECT_EQ(panel.control<forms::TextBox>(name).Text(), "") << name;  // a setup of engine 2 names no hub
    nameHubFolders(form, hubDir, watched);
    clickOk(form);
  }), 0) << ::testing::PrintToString(said);
  for (const std::string& s : said) EXPECT_EQ(s.find("PDFInputImageType"), std::string::npos) << s;
  auto stored = storedSettings();
  EXPECT_EQ(stored->get_DrumethVersion(), "3");
  EXPECT_TRUE(stored->get_Enabled());
  EXPECT_EQ(stored->get_WorkgroupHub(), hubDir);
  EXPECT_EQ(stored->get_WatchedFolder(), watched);
  EXPECT_EQ(stored->get_OutputFolder(), "/srv/pdfs/letters");
  EXPECT_GE(stored->get_InputImageType(), 995);

  said.clear();
  runForm([&](forms::Form& form) {
    EXPECT_TRUE(form.control<forms::OptionButton>("optHub").Value());
    EXPECT_EQ(form.control<forms::UserControl>("QORPdf31").control<forms::TextBox>("txtWatchedFolder").Text(), watched);
    EXPECT_TRUE(restoreButton(form, "QORPdf31").Enabled());
    clickOk(form);
  });
  EXPECT_EQ(said, std::vector<std::string>{});
}

// The hub panel's Restore Defaults puts the settings' image type (none in a setup
// of engine 2) into the panel, where no control shows it: the form keeps its own
// image type and has the release follow each hub job (wait for status), through
// Restore Defaults and the switch of engine, so OK stores a setup the hub can
// release with. A stored hub image type stays.
TEST_F(SampleSetupTest, TheHubImageTypeAndWaitForStatusStayThroughRestoreDefaultsAndTheSwitch) {
  const std::string hubDir = makeHub();
  const std::string watched = sys::joinPath(hubDir, "WORKFLOWS/Letters/drop");
  struct Case {
    const char* what;
    bool storedForTheHub;  // else a setup of engine 2
    bool restoreDefaults;
    int32_t imageType;  // stored in the end
  };
  const Case cases[] = {
      {"engine 2 switched to the hub", false, false, 995},
      {"engine 2 switched to the hub, defaults restored", false, true, 995},
      {"a hub setup with multi-page images, defaults restored", true, true, 996},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.storedForTheHub) {
      storeHubSetup(hubDir);
      auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
      ASSERT_EQ(setup->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
      setup->CustomProperties()->Add("PDF Input Image Type", "996");
      setup->CustomProperties()->Add("PDF Wait For Status", "False");
      setup->Commit();
    }
    said.clear();
    // OK, then Restore Defaults and OK again on the setup as stored.
    for (int save = 0; save < 2; ++save) {
      EXPECT_EQ(runForm([&](forms::Form& form) {
        if (save == 0 && !c.storedForTheHub) user.click(form.control<forms::OptionButton>("optHub"));
        form.control<forms::TabbedDialog>("SSTab1").userClickTab(2);  // "Workgroup Hub"
        if (save == 1 || c.restoreDefaults) user.click(restoreButton(form, "QORPdf31"));
        nameHubFolders(form, hubDir, watched);
        clickOk(form);
      }), 0) << ::testing::PrintToString(said);
      // (A panel readied before a hub is named says it has none to read.)
      for (const std::string& s : said) EXPECT_EQ(s.find("PDFInputImageType"), std::string::npos) << s;
      auto stored = storedSettings();
      EXPECT_EQ(stored->get_DrumethVersion(), "3");
      EXPECT_EQ(stored->get_InputImageType(), c.imageType);
      EXPECT_TRUE(stored->get_WaitForPDFStatus());
      EXPECT_EQ(stored->get_OutputFolder(), "/srv/pdfs/letters");
    }
    storeEngine2Setup();  // for the next case
  }
}

// And back: a setup of the hub switched to the conversion server.
TEST_F(SampleSetupTest, ASetupOfTheHubIsSwitchedToEngine2AndOpensOnItAgain) {
  storeHubSetup(makeHub());
  EXPECT_EQ(runForm([&](forms::Form& form) {
    ASSERT_TRUE(form.control<forms::OptionButton>("optHub").Value());
    user.click(form.control<forms::OptionButton>("optLocal"));
    clickOk(form);
  }), 0) << ::testing::PrintToString(said);
  auto stored = storedSettings();
  EXPECT_EQ(stored->get_DrumethVersion(), "2");
  EXPECT_TRUE(stored->get_Enabled());
  runForm([&](forms::Form& form) {
    EXPECT_TRUE(form.control<forms::OptionButton>("optLocal").Value());
    EXPECT_TRUE(restoreButton(form, "QORPdf1").Enabled());
    clickOk(form);
  });
}

// Switching PDF release off is stored whichever engine is chosen, and the engine
// chosen stays.
TEST_F(SampleSetupTest, SwitchingPdfReleaseOffIsStoredForEitherEngine) {
  const std::string hubDir = makeHub();
  for (bool hub : {true, false}) {
    SCOPED_TRACE(hub ? "hub" : "conversion server");
    if (hub) storeHubSetup(hubDir);
    said.clear();
    EXPECT_EQ(runForm([&](forms::Form& form) {
      ASSERT_EQ(form.control<forms::OptionButton>("optHub").Value(), hub);
      auto& enabled = form.control<forms::CheckBox>("chkEnabled");
      ASSERT_EQ(enabled.Value(), 1);
      user.click(enabled);
      clickOk(form);
    }), 0) << ::testing::PrintToString(said);
    EXPECT_FALSE(storedSettings()->get_Enabled());
    EXPECT_EQ(storedSettings()->get_DrumethVersion(), hub ? "3" : "2");
    runForm([&](forms::Form& form) {
      EXPECT_EQ(form.control<forms::CheckBox>("chkEnabled").Value(), 0);
      EXPECT_EQ(form.control<forms::OptionButton>("optHub").Value(), hub);
      EXPECT_FALSE(restoreButton(form, hub ? "QORPdf31" : "QORPdf1").Enabled());
      clickOk(form);
    });
    // Switched on again, the setup releases as before.
    EXPECT_EQ(runForm([&](forms::Form& form) {
      user.click(form.control<forms::CheckBox>("chkEnabled"));
      clickOk(form);
    }), 0) << ::testing::PrintToString(said);
    EXPECT_TRUE(storedSettings()->get_Enabled());
    EXPECT_EQ(storedSettings()->get_DrumethVersion(), hub ? "3" : "2");
    // Reset for the next round: a setup of the conversion server, switched on.
    if (hub) storeEngine2Setup();
  }
}

// A hub setup the panel's check would refuse (no watched folder) is switched off
// all the same: only the switch changes, the stored hub settings stay.
TEST_F(SampleSetupTest, SwitchingOffASetupThePanelWouldRefuseStoresOnlyTheSwitch) {
  const std::string hubDir = makeHub();
  storeHubSetup(hubDir, false);
  EXPECT_EQ(runForm([&](forms::Form& form) {
    user.click(form.control<forms::CheckBox>("chkEnabled"));
    clickOk(form);
  }), 0) << ::testing::PrintToString(said);
  EXPECT_EQ(said, std::vector<std::string>{});
  auto stored = storedSettings();
  EXPECT_FALSE(stored->get_Enabled());
  EXPECT_EQ(stored->get_DrumethVersion(), "3");
  EXPECT_EQ(stored->get_WorkgroupHub(), hubDir);
  EXPECT_EQ(stored->get_Workflow(), "Letters");
  EXPECT_EQ(stored->get_WatchedFolder(), "");
}

// A setup with PDF release off produces no PDF: each document it is asked to release
// is reported as an error naming the reason, so the runner keeps the batch instead of
// taking it for released (and, with released batches not kept, deleting it).
TEST_F(SampleSetupTest, ADocumentReleasedThroughASetupWithPdfReleaseOffIsAnError) {
  auto setupData = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
  ASSERT_EQ(setupData->Open(rt::Variant(admin), rt::Variant(batchDef), rt::Variant(docDef), rt::Variant()), 0);
  setupData->CustomProperties()->Add("PDF Enabled", "False");
  setupData->Commit();

  auto batches = loggedIn(files.path)->OpenBatchDatabase();
  auto batch = batches->CreateBatch(batchDef, "Batch 1");
  auto doc = batch->AddDocument(itemAs<FormDef>(docDef->FormDefs(), rt::Variant("Invoice Form")));
  auto page = batch->AddPage(0);
  page->SetExtension("tif");
  sys::createFolders(sys::parentFolder(page->get_ImageFile()));
  sys::writeFile(page->get_ImageFile(), "not read while PDF release is off");
  doc->AttachPage(page);

  auto runner = rt::CreateObjectAs<ReleaseScriptRunner>(kProgIdReleaseScriptRunner);
  ASSERT_EQ(runner->OpenReleaseScript(batches, batch, docDef, batchDef->ReleaseSetupOf(docDef)), 0)
      << runner->get_LastError();
  EXPECT_EQ(runner->RunReleaseScript(doc), 13);
  EXPECT_EQ(runner->get_LastError(),
            "ReleaseDoc failed: -1 (SamplePdfScript.ReleaseDoc) PDF release is switched off in the release setup "
            "of this document class, so the document was not released.");
  EXPECT_EQ(runner->CloseReleaseScript(), 0);
  EXPECT_TRUE(sys::listFolder(files.folder, "*.pdf").empty());
}

}  // namespace
}  // namespace samplepdf

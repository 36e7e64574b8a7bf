// The import-settings and pick-release-script dialogs through the scripted user:
// the import dialog's input rules, its rounding and its Cancel; the pick dialog's
// list, preset and typed names; the tree control's saved settings of the import.
#include <gmock/gmock.h>

#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/Settings.h"
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/frmChangeScript.h"
#include "Tools/ZudRunner-OC5/frmImport.h"

namespace zud::testing {
namespace {

using ::testing::ElementsAre;
using Request = forms::ScriptedUser::Request;

class ImportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d_.ImagePath = "/samples";
    d_.DocumentCount = 3;
    d_.ImageCount = 4;
    d_.AutoMove = false;
  }
  // Fills the fields as a person types, presses OK, and records what the dialog did.
  void enter(const std::string& images, const std::string& docs, const std::string& path, bool refused = false) {
    user_->inModal([=, this](forms::Form&) {
      d_.txtImageCount.setText(images);
      d_.txtDocCount.setText(docs);
      d_.txtImagesPath.setText(path);
      user_->click(d_.cmdOk);
      focus_.push_back(d_.ActiveControl() ? d_.ActiveControl()->Name() : "");
      if (d_.Visible()) user_->click(d_.cmdCancel);
    });
    if (refused) user_->answerMessageBox(sys::mb::OK);
  }
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& r : user_->requests(Request::MessageBox)) {
      EXPECT_EQ(r.title, "ZUDRunner");
      EXPECT_EQ(r.style, sys::mb::Critical);
      out.push_back(r.text);
    }
    return out;
  }
  std::unique_ptr<forms::ScriptedUser> user_ = std::make_unique<forms::ScriptedUser>();
  frmImport& d_ = frmImport::instance();
  std::vector<std::string> focus_;
};

TEST_F(ImportDialogTest, OkRefusesCountsAndFoldersThatCannotMakeABatch) {
  const struct {
    std::string images, docs, path, message, focus;
  } cases[] = {
      {"0", "2", "/x", "You must have at least one document and one image.", "txtImageCount"},
      {"0", "0", "/x", "You must have at least one document and one image.", "txtImageCount"},
      {"2", "abc", "/x", "You must have at least one document and one image.", "txtDocCount"},
      {"2", "2", "   ", "You must select an image directory.", "txtImagesPath"},
      {"40000", "2", "/x", "The number of documents and the number of images must not be more than 32767.",
       "txtImageCount"},
      {"2", "32767.5", "/x", "The number of documents and the number of images must not be more than 32767.",
       "txtDocCount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.images + "/" + c.docs + "/" + c.path);
    user_.reset();
    user_ = std::make_unique<forms::ScriptedUser>();
    focus_.clear();
    enter(c.images, c.docs, c.path, true);
    EXPECT_FALSE(d_.ShowForm());
    EXPECT_THAT(boxes(), ElementsAre(c.message));
    EXPECT_THAT(focus_, ElementsAre(c.focus));
    EXPECT_EQ(d_.ImagePath, "/samples");  // nothing taken over
  }
}

// The dialog opens on the values its variables hold, the check box included.
TEST_F(ImportDialogTest, TheFieldsShowTheVariablesWhenTheDialogOpens) {
  for (bool autoMove : {false, true}) {
    SCOPED_TRACE(autoMove ? "move" : "no move");
    d_.AutoMove = autoMove;
    std::vector<std::string> shown;
    user_->inModal([&](forms::Form&) {
      shown = {d_.txtImagesPath.Text(), d_.txtDocCount.Text(), d_.txtImageCount.Text(),
               std::to_string(d_.chkAutoMove.Value())};
      user_->click(d_.cmdCancel);
    });
    EXPECT_FALSE(d_.ShowForm());
    EXPECT_EQ(shown, (std::vector<std::string>{"/samples", "3", "4", autoMove ? "1" : "0"}));
  }
}

TEST_F(ImportDialogTest, OkReturnsTheRoundedCountsAndTheTrimmedFolder) {
  user_->inModal([&](forms::Form&) { EXPECT_EQ(d_.ActiveControl(), &d_.txtImageCount); });
  enter("1.5", " 2.5", "  /some folder  ");
  EXPECT_TRUE(d_.ShowForm());
  EXPECT_EQ(d_.ImageCount, 2);
  EXPECT_EQ(d_.DocumentCount, 2);
  EXPECT_EQ(d_.ImagePath, "/some folder");
  EXPECT_FALSE(d_.AutoMove);
  // Closed by its frame after an OK: False, and the values stay.
  user_->closeModal();
  EXPECT_FALSE(d_.ShowForm());
  EXPECT_EQ(d_.ImagePath, "/some folder");
  EXPECT_EQ(d_.Caption(), "Import Settings - ZUDRunner");
}

// Counts are read as the runtime reads a number: blanks skipped anywhere, the
// digits up to the first character that cannot go on, exponents, &H and &O.
TEST_F(ImportDialogTest, CountsAreReadAsTheRuntimeReadsANumber) {
  const std::pair<const char*, int16_t> cases[] = {
      {"3 apples", 3}, {" 1 2", 12}, {"\t7", 7}, {"1E2", 100}, {"&H1F", 31}, {"&O17", 15}, {"2.5", 2}, {"3.5", 4},
  };
  for (const auto& [text, count] : cases) {
    SCOPED_TRACE(text);
    enter(text, text, "/x");
    EXPECT_TRUE(d_.ShowForm());
    EXPECT_EQ(d_.ImageCount, count);
    EXPECT_EQ(d_.DocumentCount, count);
  }
}

TEST(PickScriptDialog, ListsPresetsAndTypedNames) {
  forms::ScriptedUser user;
  frmChangeScript& d = frmChangeScript::instance();
  auto list = rt::make<rt::Collection>();
  list->Add(rt::Variant(std::string("PDF Release")));
  list->Add(rt::Variant(std::string("Text Release")));
  std::string shown;
  // Nothing preset: the first entry; a name typed that is not in the list comes back as typed.
  d.ReleaseScriptName = "";
  user.inModal([&](forms::Form&) {
    shown = d.cmbReleaseScriptName.Text();
    d.cmbReleaseScriptName.setText("Mine ");
    user.click(d.cmdOk);
  });
  EXPECT_TRUE(d.ShowForm(list));
  EXPECT_EQ(shown, "PDF Release");
  EXPECT_EQ(d.ReleaseScriptName, "Mine ");
  // A preset name not in the list is shown and returned unchanged; Cancel keeps it.
  d.ReleaseScriptName = "Old Script";
  user.clickOn("cmdOk");
  EXPECT_TRUE(d.ShowForm(list));
  EXPECT_EQ(d.ReleaseScriptName, "Old Script");
  user.inModal([&](forms::Form&) {
    d.cmbReleaseScriptName.setText("Changed");
    user.click(d.cmdCancel);
  });
  EXPECT_FALSE(d.ShowForm(list));
  EXPECT_EQ(d.ReleaseScriptName, "Old Script");
  // An empty list: the box is disabled, the focus failure is shown, and OK gives an empty name.
  d.ReleaseScriptName = "";
  user.answerMessageBox(sys::mb::OK).clickOn("cmdOk");
  EXPECT_TRUE(d.ShowForm(rt::make<rt::Collection>()));
  EXPECT_FALSE(d.cmbReleaseScriptName.Enabled());
  EXPECT_EQ(d.ReleaseScriptName, "");
  auto boxes = user.requests(Request::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Form_Activate : 5: Invalid procedure call or argument");
  EXPECT_EQ(boxes[0].title, "ZUDRunner");
  EXPECT_EQ(d.Caption(), "Pick Release Script - ZUDRunner");
}

TEST(ViewerSettings, SaveAndLoadKeepTheImportValuesAndCheckMarks) {
  const std::string app = "ZudRunnerSettingsTest";
  try {
    sys::DeleteSetting(app);
  } catch (const rt::Error&) {
  }
  auto viewer = rt::make<QORBatchViewer>();
  frmImport& d = frmImport::instance();
  // A first start: the pack's own sample pages, 1 document of 6 pages, move, both checked.
  viewer->LoadState(app);
  EXPECT_EQ(d.ImagePath, defaultSamplesFolder());
  EXPECT_EQ(d.DocumentCount, 1);
  EXPECT_EQ(d.ImageCount, 6);
  EXPECT_TRUE(d.AutoMove);
  EXPECT_TRUE(viewer->mnuDocumentKeepAfterRelease.Checked());
  EXPECT_TRUE(viewer->mnuScriptAutoPublish.Checked());

  d.ImagePath = "/my samples";
  d.DocumentCount = 4;
  d.AutoMove = false;
  viewer->mnuScriptAutoPublish.setChecked(false);
  viewer->SaveState(app);
  EXPECT_EQ(sys::GetAllSettings(app, "Import"), (std::vector<std::pair<std::string, std::string>>{
                                                    {"ImagesPath", "/my samples"},
                                                    {"DocumentCount", "4"},
                                                    {"PageCount", "6"},
                                                    {"AutoMove", "False"}}));
  EXPECT_EQ(sys::GetSetting(app, "Script", "AutoPublish"), "False");
  EXPECT_EQ(sys::GetSetting(app, "Document", "KeepReleasedBatch"), "True");
  d.ImagePath = "";
  d.DocumentCount = 1;
  viewer->mnuScriptAutoPublish.setChecked(true);
  viewer->LoadState(app);
  EXPECT_EQ(d.ImagePath, "/my samples");
  EXPECT_EQ(d.DocumentCount, 4);
  EXPECT_FALSE(viewer->mnuScriptAutoPublish.Checked());

  // A count that is no number fails at that entry; the ones before it are loaded.
  sys::SaveSetting(app, "Import", "DocumentCount", "many");
  sys::SaveSetting(app, "Import", "ImagesPath", "/other");
  EXPECT_THROW(viewer->LoadState(app), rt::Error);
  EXPECT_EQ(d.ImagePath, "/other");
  sys::DeleteSetting(app);
}

TEST(RunnerDialogCaptions, EachDialogTakesItsCaptionsFromTheStringTable) {
  forms::ScriptedUser user;
  frmImport& import = frmImport::instance();
  user.clickOn("cmdCancel");
  import.ShowForm();
  const std::pair<std::string, const char*> importCaptions[] = {
      {import.cmdOk.Caption(), "OK"},
      {import.cmdCancel.Caption(), "Cancel"},
      {import.lblNumImages.Caption(), "# of &images/e-docs:"},
      {import.lblNumDocs.Caption(), "# of &documents:"},
      {import.lblImageDir.Caption(),
       "Image Di&rectory. Import will look in this directory for sample files(Images/E-Docs):"},
      {import.chkAutoMove.Caption(), "&Automatically move new batch to the release Queue after import (skip other queues)."},
      {import.cmdImport.Caption(), "..."},
  };
  for (const auto& [shown, caption] : importCaptions) EXPECT_EQ(shown, caption);
  EXPECT_EQ(import.Caption(), "Import Settings - ZUDRunner");

  frmChangeScript& pick = frmChangeScript::instance();
  auto scripts = rt::make<rt::Collection>();
  scripts->Add(rt::Variant(std::string("PDF Release")));
  user.clickOn("cmdCancel");
  pick.ShowForm(scripts);
  EXPECT_EQ(pick.cmdOk.Caption(), "OK");
  EXPECT_EQ(pick.cmdCancel.Caption(), "Cancel");
  EXPECT_EQ(pick.lblNameOfScriptToUse.Caption(), "&Name of script to use:");
  EXPECT_EQ(pick.Caption(), "Pick Release Script - ZUDRunner");
}

}  // namespace
}  // namespace zud::testing

// The batch tree's commands from their pop-up menus, answered by the scripted user,
// on a seeded database: release (kept or not, a batch in progress), delete, make
// suspended, import, publish, setup, change and upgrade of a release script.
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/Faults.h"
#include "Tools/ZudRunner-OC5/frmImport.h"
#include "Tools/ZudRunner-OC5/tests/ViewerFixture.h"

namespace zud::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Request = forms::ScriptedUser::Request;

// Plays menu commands through right clicks on tree nodes. Answers are queued on user_ before the
// click, because the menu and the dialogs it leads to have run by the time rightClick returns; the
// checks after each click rely on that.
class CommandsTest : public ViewerTest {
 protected:
  void rightClick(const std::string& key) { viewer_->tvUpgrade.userClickNode(node(key), forms::button::Right); }
  // Each menu becomes one string with its items joined by a bar and a separator shown as "-", so a
  // single comparison covers the number of menus, their items and their order.
  std::vector<std::string> menusShown() {
    std::vector<std::string> out;
    for (const auto& r : user_.requests(Request::PopupMenu)) out.push_back(rt::join(r.items, "|"));
    return out;
  }
  // The texts of all message boxes since the test began, in the order asked, not just those of the
  // last click.
  std::vector<std::string> questions() {
    std::vector<std::string> out;
    for (const auto& r : user_.requests(Request::MessageBox)) out.push_back(r.text);
    return out;
  }
};

TEST_F(CommandsTest, EachNodeKindOpensItsOwnMenuAndClassesOnlyBeep) {
  const std::string batch = sampleBatch(1);
  show();
  // Three answers for six clicks: only the document, the form and the release script open a menu.
  // expectDone at the end fails if one of the answers was left over.
  user_.dismissPopupMenu().dismissPopupMenu().dismissPopupMenu();
  rightClick("BAccounts");
  rightClick("DOC_KEY::Accounts:Invoices");
  viewer_->tvUpgrade.userClickNode(node(docKey(batch, 1)));  // a left click opens nothing
  rightClick(docKey(batch, 1));
  rightClick("DOC_KEY::Accounts:Invoices:Invoice Form");
  // The release script node stands last under its document class, so it is reached as the last
  // child instead of by a key written out here.
  rightClick(node("DOC_KEY::Accounts:Invoices").children().back()->Key());
  EXPECT_THAT(menusShown(), ElementsAre("Release|Delete|Make Suspended|-|Keep after release", "Import...",
                                        "Setup...|Publish|Change...|Upgrade...|-|Auto-publish"));
  user_.expectDone();
}

// Keep after release starts checked, so the first batch is still in the release queue after its
// script ran. The second batch is released with the mark cleared and must be gone from both the
// database and the tree.
TEST_F(CommandsTest, ReleaseKeepsTheBatchOrDropsItAsTheCheckMarkSays) {
  const std::string kept = sampleBatch(1);
  show();
  user_.choosePopupItem("Release");
  rightClick(docKey(kept, 1));
  EXPECT_THAT(scriptJournal(), HasSubstr("release "));
  EXPECT_EQ(placeOf(kept).first, kProcessRelease);
  EXPECT_THAT(logBoxLines(), Contains("Running Script (releasing a DOC)"));

  const std::string dropped = sampleBatch(1);
  // The second batch was made after the tree was built; without this refresh it has no node to
  // click.
  viewer_->Refresh(false);
  // Two answers for two clicks: the first menu only clears the check mark, the second one
  // releases.
  user_.choosePopupItem("Keep after release").choosePopupItem("Release");
  rightClick(docKey(dropped, 1));
  EXPECT_FALSE(viewer_->mnuDocumentKeepAfterRelease.Checked());
  rightClick(docKey(dropped, 1));
  EXPECT_EQ(placeOf(dropped).first, 0);
  EXPECT_EQ(viewer_->tvUpgrade.Nodes().find(docKey(dropped, 1)), nullptr);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(CommandsTest, ABatchInProgressIsReleasedOnlyAfterYes) {
  const std::string batch = sampleBatch(1);
  // State 4 is what the viewer reports as in progress. It is written straight to the database
  // before the tree is shown.
  database().run("UPDATE batches SET state=4 WHERE name=?", {batch});
  show();
  user_.choosePopupItem("Release").answerMessageBox(sys::mb::No);
  rightClick(docKey(batch, 1));
  EXPECT_THAT(events_, ElementsAre("Log Selected batch is 'IN PROGRESS'"));
  EXPECT_THAT(questions(), ElementsAre("The batch you have selected appears to be in progress. Are you sure you want to continue?"));
  EXPECT_EQ(logBoxLines().back(), "Release aborted by user.");
  // The journal is written by the release script itself, so a missing release entry shows that No
  // stopped the command before the script was called, not just that the log says so.
  EXPECT_THAT(scriptJournal(), Not(HasSubstr("release ")));
}

// The same batch is tried twice: No must leave it in the release queue, Yes must remove it.
TEST_F(CommandsTest, DeleteAsksNamingTheBatchFirst) {
  const std::string batch = sampleBatch(2);
  show();
  user_.choosePopupItem("Delete").answerMessageBox(sys::mb::No);
  rightClick(docKey(batch, 2));
  EXPECT_THAT(questions(), ElementsAre("Delete the batch '" + batch + "' with all its documents?"));
  EXPECT_EQ(placeOf(batch).first, kProcessRelease);
  user_.choosePopupItem("Delete").answerMessageBox(sys::mb::Yes);
  rightClick(docKey(batch, 2));
  EXPECT_EQ(placeOf(batch).first, 0);
  // The click was on document 2, yet document 1 has lost its node too: the command acts on the
  // whole batch.
  EXPECT_EQ(viewer_->tvUpgrade.Nodes().find(docKey(batch, 1)), nullptr);
}

TEST_F(CommandsTest, MakeSuspendedChangesTheStateButNotTheNodeText) {
  const std::string batch = sampleBatch(1);
  // Starts from a state other than suspended, so that the later check proves a change.
  database().run("UPDATE batches SET state=2 WHERE name=?", {batch});
  show();
  const std::string before = node(docKey(batch, 1)).Text();
  user_.choosePopupItem("Make Suspended");
  rightClick(docKey(batch, 1));
  EXPECT_EQ(placeOf(batch).second, kBatchSuspended);
  EXPECT_EQ(node(docKey(batch, 1)).Text(), before);
}

TEST_F(CommandsTest, ImportMakesASampleBatchFromTheDialogsValues) {
  show();
  // The dialog is shared within the thread and keeps its values, so an earlier test could have
  // left this one false.
  frmImport::instance().AutoMove = true;
  user_.choosePopupItem("Import...").inModal([&](forms::Form& f) {
    auto& d = static_cast<frmImport&>(f);
    d.txtImagesPath.setText(samples_);
    d.txtDocCount.setText("2");
    d.txtImageCount.setText("3");
    user_.click(d.cmdOk);
  });
  rightClick("DOC_KEY::Accounts:Letters:Letter");
  forms::TreeNode& form = node("DOC_KEY::Accounts:Letters:Letter");
  // The 2 documents asked for give 2 nodes under the form; the 3 images of each add none at this
  // level. The batch's name is then read from the first document's tag.
  ASSERT_EQ(form.Children(), 2);
  const std::string batch = rt::CStr(form.children()[0]->Tag());
  EXPECT_EQ(placeOf(batch).first, kProcessRelease);
  EXPECT_EQ(frmImport::instance().DocumentCount, 2);

  // Cancelled: nothing, not even a log line; a folder without samples: error -1.
  const size_t lines = logBoxLines().size();
  // An import that got past the dialog would add log lines, so an unchanged count shows that
  // Cancel ended it there.
  user_.choosePopupItem("Import...").clickOn("cmdCancel");
  rightClick("DOC_KEY::Accounts:Letters:Letter");
  EXPECT_EQ(logBoxLines().size(), lines);
  sys::createFolders(files_.folder + "/nothing-here");
  user_.choosePopupItem("Import...").inModal([&](forms::Form& f) {
    static_cast<frmImport&>(f).txtImagesPath.setText(files_.folder + "/nothing-here");
    user_.click(static_cast<frmImport&>(f).cmdOk);
  });
  rightClick("DOC_KEY::Accounts:Letters:Letter");
  ASSERT_EQ(errors_.size(), 1u);
  // rfind with position 0 yields 0 only when the message begins with this text; the folder path
  // that follows differs from run to run.
  EXPECT_EQ(errors_[0].rfind("-1 : Can't create scan batch. Check import image path. Be sure batch is published.\r\n\r\n"
                             "Actual error reported: -1 (CreateNewScanBatch) No sample files in the folder ",
                             0),
            0u)
      << errors_[0];
}

// Import hands a Transfers batch (queues 1, 2, 7) on to the release queue only
// when its Move box is ticked; otherwise the batch waits in queue 2.
TEST_F(CommandsTest, ImportMovesTheBatchToTheReleaseQueueOnlyWhenAsked) {
  show();
  const std::string key = "DOC_KEY::Transfers:Transfer:Transfer Form";
  for (bool autoMove : {false, true}) {
    SCOPED_TRACE(autoMove ? "moved" : "left");
    // Each round sets the box itself, so the value the shared dialog kept from the round before
    // does not decide the result.
    user_.choosePopupItem("Import...").inModal([&](forms::Form& f) {
      auto& d = static_cast<frmImport&>(f);
      d.chkAutoMove.setValue(autoMove ? 1 : 0);
      d.txtImagesPath.setText(samples_);
      d.txtDocCount.setText("1");
      d.txtImageCount.setText("1");
      user_.click(d.cmdOk);
    });
    rightClick(key);
    // The test does not know the new batch's name, so it takes the row with the highest id.
    const auto rows = database().query("SELECT name FROM batches ORDER BY id DESC LIMIT 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(placeOf(dbText(rows[0][0])).first, autoMove ? 7 : 2);
  }
  EXPECT_TRUE(errors_.empty());
}

// Covers both ways to decline: Change is refused at the question, Upgrade is confirmed there and
// then cancelled in the script dialog. Each must log its own line.
TEST_F(CommandsTest, ChangeAndUpgradeAskFirstAndLogWhenDeclined) {
  show();
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  user_.choosePopupItem("Change...").answerMessageBox(sys::mb::No);
  rightClick(invoices);
  user_.choosePopupItem("Upgrade...").answerMessageBox(sys::mb::Yes).clickOn("cmdCancel");
  rightClick(invoices);
  EXPECT_THAT(questions(), ElementsAre(HasSubstr("By changing release scripts"), HasSubstr("By upgrading")));
  const auto lines = logBoxLines();
  EXPECT_THAT(lines, Contains("Change aborted by user."));
  EXPECT_EQ(lines.back(), "Upgrade aborted by user.");
}

TEST_F(CommandsTest, UpgradeToAScriptThatIsNotInstalledDoesNothing) {
  show();
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  std::string preset;
  user_.choosePopupItem("Upgrade...").answerMessageBox(sys::mb::Yes).inModal([&](forms::Form& f) {
    auto& combo = static_cast<forms::ComboBox&>(*f.findControl("cmbReleaseScriptName"));
    preset = combo.Text();
    // The name is typed into the combo box instead of picked from its list, which is how an
    // unknown script can get past the dialog.
    combo.setText("No Such Script");
    user_.click(*f.findControl("cmdOk"));
  });
  rightClick(invoices);
  EXPECT_EQ(preset, "Recording");  // the current script's name
  EXPECT_EQ(logBoxLines().back(), "No installed release script is named 'No Such Script'; nothing was upgraded.");
  EXPECT_THAT(scriptJournal(), Not(HasSubstr("action")));
  // Rebuilding the tree clears the selection, as the Change test below checks, so a node that is
  // still selected shows that the tree was left alone.
  EXPECT_NE(viewer_->tvUpgrade.SelectedItem(), nullptr);  // no rebuild either
  EXPECT_TRUE(errors_.empty());
}

TEST_F(CommandsTest, ChangeReplacesTheSetupAndRebuildsTheTree) {
  show();
  const std::string letters = node("DOC_KEY::Accounts:Letters").children().back()->Key();
  std::string preset;
  std::vector<std::string> offered;
  // The preset and the list are copied out while the dialog is open; the checks come after the
  // click. Change presets the setup's own text, where Upgrade presets the script's name.
  user_.choosePopupItem("Change...").answerMessageBox(sys::mb::Yes).inModal([&](forms::Form& f) {
    auto& combo = static_cast<forms::ComboBox&>(*f.findControl("cmbReleaseScriptName"));
    preset = combo.Text();
    for (int32_t i = 0; i < combo.ListCount(); ++i) offered.push_back(combo.List(i));
    combo.setText("Text Release");
    user_.click(*f.findControl("cmdOk"));
  });
  rightClick(letters);
  EXPECT_EQ(preset, "Letters out");  // the release setup's text
  // Every installed release script is offered, in the database's order.
  std::vector<std::string> installed;
  for (const auto& row : database().query("SELECT name FROM release_scripts ORDER BY id")) installed.push_back(dbText(row[0]));
  EXPECT_EQ(offered, installed);
  // Guards the comparison above, which two empty lists would pass as well.
  EXPECT_EQ(offered.size(), 4u);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  // No selection is left because the tree was built anew; the node looked up next is therefore a
  // new one, with the new script's name.
  EXPECT_EQ(viewer_->tvUpgrade.SelectedItem(), nullptr);
  EXPECT_EQ(node("DOC_KEY::Accounts:Letters").children().back()->Text(), "Text Release");
}

TEST_F(CommandsTest, PublishAndSetupWithAutoPublish) {
  show();
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  user_.choosePopupItem("Publish");
  rightClick(invoices);
  EXPECT_EQ(logBoxLines().back(), "BatchDef published.");
  // The setup runs once the menu has closed; with Auto-publish the class is published after it.
  user_.choosePopupItem("Setup...");
  rightClick(invoices);
  // Compares the whole journal: the setup ran exactly once, and neither publish wrote to it.
  EXPECT_EQ(scriptJournal(), "runui Invoices\n");
  // The same line as after the first publish, but not left over from it: a setup alone ends its
  // log with "Closing Script", so this one was written after the setup.
  EXPECT_EQ(logBoxLines().back(), "BatchDef published.");
  EXPECT_TRUE(viewer_->Enabled());
  EXPECT_TRUE(viewer_->mnuScript.Enabled());
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// A setup that fails is reported, and the control and its Script menu are usable again.
TEST_F(CommandsTest, AFailedSetupLeavesTheControlAndItsScriptMenuEnabled) {
  // Gives every release setup the status 5, which the recording script answers with when its setup
  // runs. The same 5 must come out as the error's number.
  database().run("INSERT INTO setup_properties(setup_id, name, value) SELECT id, 'RunUIStatus', '5' FROM release_setups");
  show();
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  user_.choosePopupItem("Setup...");
  rightClick(invoices);
  // The script was called and failed afterwards, so the enabled checks below cover the path on
  // which the setup had already begun.
  EXPECT_EQ(scriptJournal(), "runui Invoices\n");
  EXPECT_EQ(errors_, (std::vector<std::string>{"5 : ReleaseController.RunUI failed"}));
  EXPECT_TRUE(viewer_->Enabled());
  EXPECT_TRUE(viewer_->mnuScript.Enabled());
}

TEST_F(CommandsTest, SetupWithoutAutoPublishOnlyRunsTheSetup) {
  show();
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  // Auto-publish starts checked; choosing it once clears it.
  user_.choosePopupItem("Auto-publish");
  rightClick(invoices);
  ASSERT_FALSE(viewer_->mnuScriptAutoPublish.Checked());
  const size_t before = viewer_->txtMessage.Text().size();
  user_.choosePopupItem("Setup...");
  rightClick(invoices);
  EXPECT_EQ(scriptJournal(), "runui Invoices\n");
  // Only the text added since the mark is compared, and in full, so a publish line after "Closing
  // Script" would fail the test.
  EXPECT_EQ(viewer_->txtMessage.Text().substr(before),
            "\r\nFinding active batch.\r\nBatchDef:Accounts\r\nDocument Def:Invoices\r\nOpening Script\r\nRunning UI"
            "\r\nClosing Script");
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// The two questions ask with Yes and No, without an icon, in their whole text.
TEST_F(CommandsTest, ChangeAndUpgradeAskTheirWholeQuestions) {
  show();
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  user_.choosePopupItem("Change...").answerMessageBox(sys::mb::No);
  rightClick(invoices);
  user_.choosePopupItem("Upgrade...").answerMessageBox(sys::mb::No);
  rightClick(invoices);
  const auto asked = user_.requests(Request::MessageBox);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text,
            "By changing release scripts, you will lose all the script setup information for this document. You will "
            "not be able to undo the operation to go back to the original settings. Are you sure you want to continue?");
  EXPECT_EQ(asked[1].text,
            "By upgrading, you will be changing to a newer version of the release script. You will not be able to undo "
            "the operation to go back to the original settings. Are you sure you want to continue?");
  // 4 is the Yes/No button style alone; an icon would add its own value, for example 32 for the
  // question mark, giving 36.
  for (const auto& r : asked) EXPECT_EQ(r.style, 4) << r.text;
  const auto lines = logBoxLines();
  // With fewer than two lines the unsigned size() - 2 below would wrap around to a huge index.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2] + "|" + lines.back(), "Change aborted by user.|Upgrade aborted by user.");
}

TEST_F(CommandsTest, AFailedPublishReachesTheHostAsMinusOneAndTheWrappersText) {
  show();
  const std::string invoices = node("DOC_KEY::Accounts:Invoices").children().back()->Key();
  // Set only after show(), so that building the tree is not affected; the fault lasts until the
  // test ends.
  sys::ScopedFault full(sys::Fault::DiskFull, files_.folder);
  user_.choosePopupItem("Publish");
  rightClick(invoices);
  EXPECT_EQ(errors_, (std::vector<std::string>{"-1 : Could not publish (try publishing in Orvane Admin)"}));
}

}  // namespace
}  // namespace zud::testing

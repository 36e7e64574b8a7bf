// Editing, Apply (read back through a fresh wrapper), Revert, publishing, the
// questions and their answers, custom properties, links, and Apply failing half way.
#include "Tools/ZUDViewer-OC5/tests/EditorFixture.h"

#include "Platform/Forms/Keys.h"
#include "Platform/Forms/VScrollBar.h"
#include "Platform/Runtime/Error.h"

namespace zudviewer::testing {
namespace {

using Request = forms::ScriptedUser::Request;

double stampOf(const std::string& path) {
  return dbReal(CaptureDb(path).query("SELECT stamp FROM batch_classes WHERE name='Accounts'").at(0)[0]);
}

TEST_F(EditorTest, AppliedEditsAreWhatAFreshWrapperReadsBack) {
  frmMain& f = open();
  f.chkAutoPublish.setValue(0);
  f.txtTableName.setText("Archive");
  f.txtStorageType.setText("7");
  user.select(f.cmbImageType, 0);  // TIFF Group 4
  user.click(f.chkSkipFirstPage);
  user.click(f.chkAllowNonImage);
  user.select(f.cmbCustomKey, 2);  // OutputFolder
  f.txtCustomValue.setText("/new/out");
  f.links()->get_Link(0)->put_Source("Amount");  // the PDF title link takes another index field
  EXPECT_TRUE(f.setupDirty());
  EXPECT_TRUE(f.batchDefDirty());
  EXPECT_TRUE(f.cmdApply.Enabled());
  EXPECT_TRUE(f.cmdCancelChanges.Enabled());

  std::vector<std::string> shown;  // every line the log line showed
  f.lblLog.Change.connect([&] { shown.push_back(f.lblLog.Caption()); });
  user.click(f.cmdApply);
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_EQ(shown, (std::vector<std::string>{"Starting APPLY.", "Apply complete."}));
  EXPECT_FALSE(f.setupDirty());
  EXPECT_FALSE(f.batchDefDirty());
  EXPECT_FALSE(f.cmdApply.Enabled());
  EXPECT_EQ(f.lblLog.Caption(), "Apply complete.");
  // The line clears five seconds after the Apply.
  clock->advance(4999);
  forms::DoEvents();
  EXPECT_EQ(f.lblLog.Caption(), "Apply complete.");
  clock->advance(1);
  forms::DoEvents();
  EXPECT_EQ(f.lblLog.Caption(), "");

  auto back = stored("Accounts", "Invoices");
  EXPECT_EQ(back->get_TableName(), "Archive");
  EXPECT_EQ(back->get_StorageType(), 7);
  EXPECT_EQ(back->get_ImageType(), 6);
  EXPECT_EQ(back->get_SkipFirstPage(), 0);
  EXPECT_EQ(back->get_Password(), kDbSecret);
  EXPECT_EQ(back->get_ConnectString(), kConnectSecret);
  EXPECT_EQ(back->get_UserName(), "clerk");
  EXPECT_EQ(propertiesOf(*back), (std::vector<std::pair<std::string, std::string>>{
                                     {"PDF Enabled", "True"}, {"DbPassword", kPropertySecret}, {"OutputFolder", "/new/out"}}));
  EXPECT_EQ(linksOf(*back), (std::vector<std::string>{"PDF Title Header Link=0:Amount", "Batch=2:Batch Name"}));
  EXPECT_TRUE(storedAllowNonImage("Accounts"));
  EXPECT_EQ(stored("Accounts", "Letters")->get_TableName(), "");  // another setup untouched

  // Secrets never reach the trace; what Apply wrote is there, masked.
  const std::string trace = traceText();
  EXPECT_NE(trace.find("frmMain.ApplyChanges"), std::string::npos);
  EXPECT_NE(trace.find("OutputFolder = /new/out"), std::string::npos);
  for (const char* secret : {kDbSecret, kConnectSecret, "topsecret-cs", kPropertySecret}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
  }
}

// A line shown while the erase timer runs stops it: the line stays until the next
// end of an Apply or error report, and five seconds after that.
TEST_F(EditorTest, ALogLineShownAfterAnApplyStaysUntilTheNextEnd) {
  frmMain& f = open();
  f.chkAutoPublish.setValue(0);
  f.txtTableName.setText("x");
  user.click(f.cmdApply);
  ASSERT_EQ(f.lblLog.Caption(), "Apply complete.");
  clock->advance(3000);
  forms::DoEvents();
  f.wrapper()->Log("A line from the wrapper");
  clock->advance(10000);
  forms::DoEvents();
  EXPECT_EQ(f.lblLog.Caption(), "A line from the wrapper");
}

TEST_F(EditorTest, ApplyWithAutoPublishPublishesTheBatchClassAfterTheCommit) {
  frmMain& f = open();
  std::vector<std::string> lines;
  f.wrapper()->Log.connect([&](const std::string& l) { lines.push_back(l); });
  const double before = stampOf(files_.path);
  f.txtTableName.setText("Published");
  f.lblLog.setCaption("");
  std::vector<std::string> shown;  // every line the log line showed
  f.lblLog.Change.connect([&] { shown.push_back(f.lblLog.Caption()); });
  user.click(f.cmdApply);
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_GT(stampOf(files_.path), before);
  EXPECT_FALSE(lines.empty());  // the wrapper's own publish lines came in between
  EXPECT_EQ(f.lblLog.Caption(), "Apply complete.");
  ASSERT_GE(shown.size(), lines.size() + 3);
  EXPECT_EQ(shown.front(), "Starting APPLY.");
  EXPECT_EQ(shown[shown.size() - lines.size() - 2], "Starting publish.");
  EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<std::ptrdiff_t>(lines.size()) - 1, shown.end() - 1), lines);
  EXPECT_EQ(stored("Accounts", "Invoices")->get_TableName(), "Published");
}

TEST_F(EditorTest, RevertDropsEditsAndReturnsToTheFirstDocumentClass) {
  frmMain& f = open();
  user.select(f.cmbDocument, 1);  // Letters
  f.txtTableName.setText("never applied");
  user.click(f.chkAllowNonImage);
  user.click(f.cmdCancelChanges);
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_EQ(f.cmbDocument.Text(), "Invoices");
  EXPECT_EQ(f.txtTableName.Text(), "Invoices");
  EXPECT_EQ(f.chkAllowNonImage.Value(), 0);
  EXPECT_FALSE(f.setupDirty());
  EXPECT_FALSE(f.cmdApply.Enabled());
  EXPECT_EQ(stored("Accounts", "Letters")->get_TableName(), "");
}

TEST_F(EditorTest, ChangingTheSetupWithUnsavedEditsAsksWhetherToApply) {
  struct Case {
    const char* name;
    int32_t answer;
    std::function<void(EditorTest&, frmMain&)> choose;
    bool applied;
  };
  const Case cases[] = {
      {"another document class, Yes", sys::mb::Yes, [](EditorTest& t, frmMain& f) { t.user.select(f.cmbDocument, 1); },
       true},
      {"another document class, No", sys::mb::No, [](EditorTest& t, frmMain& f) { t.user.select(f.cmbDocument, 1); },
       false},
      {"a document class without a setup", sys::mb::Yes,
       [](EditorTest& t, frmMain& f) { t.user.select(f.cmbDocument, 2); }, true},
      {"another batch class", sys::mb::Yes, [](EditorTest& t, frmMain& f) { t.user.select(f.cmbBatch, 1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmMain& f = open();
    f.chkAutoPublish.setValue(0);
    f.txtTableName.setText(std::string("edited: ") + c.name);
    user.answerMessageBox(c.answer);
    c.choose(*this, f);
    user.expectDone();
    auto boxes = messageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "You have unsaved changes. Would you like to apply them?");
    EXPECT_EQ(boxes.back().title, "ZUDViewer");
    EXPECT_EQ(boxes.back().style & 7, sys::mb::YesNo);
    EXPECT_EQ(stored("Accounts", "Invoices")->get_TableName() == std::string("edited: ") + c.name, c.applied);
    EXPECT_FALSE(f.setupDirty());
    forms::Unload(f, forms::unloadMode::AppWindows);
  }
  // The batch-class choice asks also about a change of the batch class's own flag alone.
  for (int32_t answer : {sys::mb::Yes, sys::mb::No}) {
    SCOPED_TRACE(answer);
    frmMain& f = open();
    f.chkAutoPublish.setValue(0);
    const bool allowed = storedAllowNonImage("Accounts");
    user.click(f.chkAllowNonImage);
    ASSERT_FALSE(f.setupDirty());
    user.answerMessageBox(answer);
    user.select(f.cmbBatch, 1);
    user.expectDone();
    auto boxes = messageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "You have unsaved changes. Would you like to apply them?");
    EXPECT_EQ(storedAllowNonImage("Accounts") != allowed, answer == sys::mb::Yes);
    forms::Unload(f, forms::unloadMode::AppWindows);
    if (storedAllowNonImage("Accounts") != allowed)
      CaptureDb(files_.path).run("UPDATE batch_classes SET allow_non_image=? WHERE name='Accounts'", {int64_t{allowed ? 1 : 0}});
  }
}

// Apply and Revert serve either kind of change: the release setup's or the batch class's flag.
TEST_F(EditorTest, ApplyAndRevertAreEnabledByEitherKindOfChange) {
  frmMain& f = open();
  EXPECT_FALSE(f.cmdApply.Enabled());
  EXPECT_FALSE(f.cmdCancelChanges.Enabled());
  user.click(f.chkAllowNonImage);
  ASSERT_FALSE(f.setupDirty());
  EXPECT_TRUE(f.cmdApply.Enabled());
  EXPECT_TRUE(f.cmdCancelChanges.Enabled());
  // Another document class clears only the setup's flag: the batch class's change still waits.
  user.select(f.cmbDocument, 1);
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_TRUE(f.cmdApply.Enabled());
  EXPECT_TRUE(f.cmdCancelChanges.Enabled());
  user.click(f.cmdCancelChanges);
  EXPECT_FALSE(f.cmdApply.Enabled());
  f.txtTableName.setText("edited");
  ASSERT_FALSE(f.batchDefDirty());
  EXPECT_TRUE(f.cmdApply.Enabled());
  EXPECT_TRUE(f.cmdCancelChanges.Enabled());
}

// Every control that edits the setup's data, changed alone, marks the setup changed
// and not the batch class.
TEST_F(EditorTest, EachEditOfTheSetupsDataMarksTheSetupChanged) {
  frmMain& f = open();
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"txtConnectString", [&] { f.txtConnectString.setText("DSN=x"); }},
      {"txtImageFilePath", [&] { f.txtImageFilePath.setText("/x"); }},
      {"txtPassword", [&] { f.txtPassword.setText("x"); }},
      {"txtStorageType", [&] { f.txtStorageType.setText("3"); }},
      {"txtTableName", [&] { f.txtTableName.setText("x"); }},
      {"txtTextFilePath", [&] { f.txtTextFilePath.setText("/x"); }},
      {"txtUserName", [&] { f.txtUserName.setText("x"); }},
      {"txtCustomValue", [&] { f.txtCustomValue.setText("x"); }},
      {"chkSkipFirstPage", [&] { user.click(f.chkSkipFirstPage); }},
      {"cmbImageType", [&] { user.select(f.cmbImageType, 0); }},
      {"QORLinks1", [&] { f.links()->Add("", -1, "Another", "Another"); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    if (f.cmdCancelChanges.Enabled()) user.click(f.cmdCancelChanges);  // start clean
    ASSERT_FALSE(f.setupDirty());
    edit();
    EXPECT_TRUE(f.setupDirty());
    EXPECT_FALSE(f.batchDefDirty());
    EXPECT_TRUE(f.cmdApply.Enabled());
  }
}

// A checked "skip first page" is stored as -1, the runtime's True.
TEST_F(EditorTest, ACheckedSkipFirstPageIsStoredAsMinusOne) {
  frmMain& f = open();
  f.chkAutoPublish.setValue(0);
  user.click(f.chkSkipFirstPage);
  if (f.chkSkipFirstPage.Value() != 1) user.click(f.chkSkipFirstPage);
  user.click(f.cmdApply);
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_EQ(stored("Accounts", "Invoices")->get_SkipFirstPage(), -1);
}

// The release setup keeps exactly the grid's rows: a row deleted in the grid is gone after Apply.
TEST_F(EditorTest, ALinkDeletedInTheGridIsGoneAfterApply) {
  frmMain& f = open();
  f.chkAutoPublish.setValue(0);
  ASSERT_EQ(f.links()->get_LinkCount(), 2);
  user.click(static_cast<forms::TextBox&>(f.QORLinks1.findArray("txtIndexData")->Item(1)));
  user.click(f.QORLinks1.control<forms::CommandButton>("cmdDeleteIndex"));
  ASSERT_EQ(f.links()->get_LinkCount(), 1);
  user.click(f.cmdApply);
  EXPECT_TRUE(messageBoxes().empty());
  const auto links = linksOf(*stored("Accounts", "Invoices"));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].rfind("PDF Title Header Link=", 0), 0u) << links[0];
}

// Deleting a custom property chooses the first key left and shows its value.
TEST_F(EditorTest, DeletingAPropertyChoosesTheFirstKeyLeft) {
  frmMain& f = open();
  ASSERT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"PDF Enabled", "DbPassword", "OutputFolder"}));
  user.select(f.cmbCustomKey, 1);
  user.click(f.cmdDelete);
  EXPECT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"PDF Enabled", "OutputFolder"}));
  EXPECT_EQ(f.cmbCustomKey.Text(), "PDF Enabled");
  EXPECT_EQ(f.txtCustomValue.Text(), "True");
  // The deleted key's value went with it: each key left keeps its own value.
  EXPECT_EQ(listOf(f.cmbCustomValue), (std::vector<std::string>{"True", "/out"}));
  user.select(f.cmbCustomKey, 1);
  EXPECT_EQ(f.txtCustomValue.Text(), "/out");
  f.chkAutoPublish.setValue(0);
  user.click(f.cmdApply);
  EXPECT_EQ(propertiesOf(*stored("Accounts", "Invoices")),
            (std::vector<std::pair<std::string, std::string>>{{"PDF Enabled", "True"}, {"OutputFolder", "/out"}}));
}

// Yes to the question, but the changes cannot be applied: the lists go back to the
// setup on show, which keeps its changes, instead of naming a class never loaded.
TEST_F(EditorTest, AChoiceWhoseChangesCannotBeAppliedGoesBackToTheSetupOnShow) {
  struct Case {
    const char* name;
    forms::ComboBox& (*list)(frmMain&);
    int32_t to;
  };
  const Case cases[] = {
      {"another document class", [](frmMain& f) -> forms::ComboBox& { return f.cmbDocument; }, 1},
      {"another batch class", [](frmMain& f) -> forms::ComboBox& { return f.cmbBatch; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmMain& f = open();
    f.txtStorageType.setText("abc");
    const size_t before = messageBoxes().size();
    user.answerMessageBox(sys::mb::Yes).answerMessageBox(sys::mb::OK);
    user.select(c.list(f), c.to);
    user.expectDone();
    EXPECT_EQ(messageBoxes().size() - before, 2u);  // the question and the error, once each
    EXPECT_EQ(f.cmbBatch.Text(), "Accounts");
    EXPECT_EQ(f.cmbDocument.Text(), "Invoices");
    EXPECT_EQ(f.txtDocClassName.Text(), "Invoices");
    EXPECT_EQ(f.txtStorageType.Text(), "abc");
    EXPECT_TRUE(f.setupDirty());
    forms::Unload(f, forms::unloadMode::AppWindows);
  }
}

TEST_F(EditorTest, AnUnchangedWindowAsksNothingWhenTheChoiceChanges) {
  frmMain& f = open();
  user.select(f.cmbDocument, 1);
  user.select(f.cmbDocument, 2);
  user.select(f.cmbBatch, 1);
  EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(EditorTest, AddingAndDeletingCustomPropertiesEnablesTheirControls) {
  frmMain& f = open();
  user.select(f.cmbDocument, 1);  // Letters: one property
  user.click(f.cmdDelete);
  EXPECT_EQ(f.cmbCustomKey.ListCount(), 0);
  EXPECT_FALSE(f.txtCustomValue.Enabled());
  EXPECT_FALSE(f.cmdDelete.Enabled());
  EXPECT_EQ(f.txtCustomValue.Text(), "");
  EXPECT_TRUE(f.setupDirty());

  // A key of blanks only cannot be confirmed; the key is stored trimmed, the value as typed.
  user.inModal([](forms::Form& dlg) {
    auto& d = static_cast<frmCustom&>(dlg);
    EXPECT_EQ(d.Caption(), "New Custom Property");
    EXPECT_FALSE(d.cmdOK.Enabled());
    d.txtKey.setText("   ");
    EXPECT_FALSE(d.cmdOK.Enabled());
    d.txtKey.setText("  Title  ");
    d.txtValue.setText(" padded ");
    EXPECT_TRUE(d.cmdOK.Enabled());
  });
  user.clickOn("cmdOK");
  user.click(f.cmdAdd);
  EXPECT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"Title"}));
  EXPECT_EQ(f.txtCustomValue.Text(), " padded ");
  EXPECT_FALSE(f.cmbCustomKey.Enabled());
  EXPECT_TRUE(f.txtCustomValue.Enabled());
  EXPECT_TRUE(f.cmdDelete.Enabled());
  EXPECT_EQ(f.customDialog(), nullptr);  // unloaded after use

  user.typeInto("txtKey", "Second").typeInto("txtValue", "2").clickOn("cmdOK");
  user.click(f.cmdAdd);
  EXPECT_TRUE(f.cmbCustomKey.Enabled());
  EXPECT_EQ(f.cmbCustomKey.Text(), "Second");

  // Cancel adds nothing.
  user.typeInto("txtKey", "Third").clickOn("cmdCancel");
  user.click(f.cmdAdd);
  EXPECT_EQ(f.cmbCustomKey.ListCount(), 2);

  f.chkAutoPublish.setValue(0);
  user.click(f.cmdApply);
  EXPECT_EQ(propertiesOf(*stored("Accounts", "Letters")),
            (std::vector<std::pair<std::string, std::string>>{{"Title", " padded "}, {"Second", "2"}}));

  // Deleting every property and applying leaves the setup without any.
  user.click(f.cmdDelete);
  user.click(f.cmdDelete);
  EXPECT_FALSE(f.cmdDelete.Enabled());
  f.cmdDelete.setEnabled(true);  // reached anyway: refused with its own error
  user.answerMessageBox(sys::mb::OK);
  user.click(f.cmdDelete);
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(0, 21), "-1: Nothing to delete");
  user.click(f.cmdApply);
  EXPECT_TRUE(propertiesOf(*stored("Accounts", "Letters")).empty());
}

// The dialog opens with the focus in the key box; closed by its frame it adds nothing.
TEST_F(EditorTest, ClosingTheCustomPropertyDialogAddsNothing) {
  frmMain& f = open();
  std::string focused;
  user.inModal([&](forms::Form& dlg) {
    auto& d = static_cast<frmCustom&>(dlg);
    focused = d.ActiveControl() ? d.ActiveControl()->Name() : "";
    d.txtKey.setText("Closed");
    d.txtValue.setText("1");
  });
  user.closeModal();
  user.click(f.cmdAdd);
  EXPECT_EQ(focused, "txtKey");
  EXPECT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"PDF Enabled", "DbPassword", "OutputFolder"}));
  EXPECT_FALSE(f.setupDirty());
  EXPECT_EQ(f.customDialog(), nullptr);
}

TEST_F(EditorTest, ChoosingAnotherKeyShowsItsValueAndCountsAsAChange) {
  frmMain& f = open();
  user.select(f.cmbCustomKey, 2);
  EXPECT_EQ(f.txtCustomValue.Text(), "/out");
  EXPECT_TRUE(f.setupDirty());
  EXPECT_TRUE(f.cmdApply.Enabled());
}

TEST_F(EditorTest, AKeyDifferingOnlyInLetterCaseAsksBeforeReplacingTheExistingOne) {
  frmMain& f = open();
  // No: nothing is added.
  user.typeInto("txtKey", "outputfolder").typeInto("txtValue", "/other").clickOn("cmdOK").answerMessageBox(sys::mb::No);
  user.click(f.cmdAdd);
  user.expectDone();
  EXPECT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"PDF Enabled", "DbPassword", "OutputFolder"}));
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("\"outputfolder\""), std::string::npos);
  EXPECT_NE(boxes[0].text.find("\"OutputFolder\""), std::string::npos);
  EXPECT_FALSE(f.setupDirty());  // declined: nothing changed

  // Yes: the entry is replaced in its place, key and value.
  user.typeInto("txtKey", "OUTPUTFOLDER").typeInto("txtValue", "/replaced").clickOn("cmdOK").answerMessageBox(
      sys::mb::Yes);
  user.click(f.cmdAdd);
  EXPECT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"PDF Enabled", "DbPassword", "OUTPUTFOLDER"}));
  EXPECT_EQ(f.cmbCustomKey.Text(), "OUTPUTFOLDER");
  EXPECT_EQ(f.txtCustomValue.Text(), "/replaced");
  f.chkAutoPublish.setValue(0);
  user.click(f.cmdApply);
  auto props = propertiesOf(*stored("Accounts", "Invoices"));
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[2], (std::pair<std::string, std::string>{"OUTPUTFOLDER", "/replaced"}));
}

// The standard texts are stored as edited; an image type the list does not offer
// is kept as it was; a value that turns out to carry a credential is hidden.
TEST_F(EditorTest, EditedTextsAreStoredAndAnUnofferedImageTypeIsKept) {
  CaptureDb(files_.path).run("UPDATE release_setups SET image_type=99 WHERE name='Letters out'");
  frmMain& f = open();
  f.chkAutoPublish.setValue(0);
  f.txtUserName.setText("auditor");
  f.txtImageFilePath.setText("/images/new");
  f.txtTextFilePath.setText("/text/new");
  f.txtPassword.setText("new-db-secret");
  f.txtConnectString.setText("DSN=new");
  f.txtCustomValue.setText("pwd=abc");
  EXPECT_TRUE(f.txtCustomValue.Secret());
  user.click(f.cmdApply);
  EXPECT_TRUE(messageBoxes().empty());
  auto back = stored("Accounts", "Invoices");
  EXPECT_EQ(back->get_UserName(), "auditor");
  EXPECT_EQ(back->get_ImageFilePath(), "/images/new");
  EXPECT_EQ(back->get_TextFilePath(), "/text/new");
  EXPECT_EQ(back->get_Password(), "new-db-secret");
  EXPECT_EQ(back->get_ConnectString(), "DSN=new");

  user.select(f.cmbDocument, 1);  // Letters: type 99 is not in the list
  ASSERT_EQ(f.cmbImageType.ListIndex(), -1);
  f.txtTableName.setText("letters");
  user.click(f.cmdApply);
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_EQ(stored("Accounts", "Letters")->get_ImageType(), 99);
}

TEST_F(EditorTest, ASecretValueIsTypedWithoutEchoInTheDialog) {
  frmMain& f = open();
  user.inModal([](forms::Form& dlg) {
    auto& d = static_cast<frmCustom&>(dlg);
    d.txtKey.setText("Api Token");
    d.txtValue.setText("tok-123");
    EXPECT_EQ(d.txtValue.displayText(), "********");
    d.txtKey.setText("Title");
    EXPECT_EQ(d.txtValue.displayText(), "tok-123");
    d.txtKey.setText("smtp password");
  });
  user.clickOn("cmdOK");
  user.click(f.cmdAdd);
  EXPECT_EQ(f.cmbCustomKey.Text(), "smtp password");
  EXPECT_EQ(f.txtCustomValue.displayText(), "********");
}

TEST_F(EditorTest, TheGridsAddButtonAsksForTheDestinationOfANewUndefinedLink) {
  frmMain& f = open();
  auto& addButton = f.QORLinks1.control<forms::CommandButton>("cmdAddIndex");
  user.answerInputBox(std::string("PDF Subject Header Link"));
  user.click(addButton);
  auto asked = user.requests(Request::InputBox);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Enter the DESTINATION for the new item");
  ASSERT_EQ(f.links()->get_LinkCount(), 3);
  auto added = f.links()->get_Link(2);
  EXPECT_EQ(added->get_Destination(), "PDF Subject Header Link");
  EXPECT_EQ(added->get_Caption(), "PDF Subject Header Link");
  EXPECT_EQ(added->get_SourceType(), -1);
  EXPECT_TRUE(f.setupDirty());

  // The offered answer counts the rows; an empty answer or Cancel adds nothing.
  user.answerInputBox(std::string(""));
  user.click(addButton);
  user.answerInputBox(std::nullopt);
  user.click(addButton);
  EXPECT_EQ(f.links()->get_LinkCount(), 3);

  // A destination another row has (letter case aside) is refused by the grid and reported.
  user.answerInputBox(std::string("batch")).answerMessageBox(sys::mb::OK);
  user.click(addButton);
  EXPECT_EQ(f.links()->get_LinkCount(), 3);
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Duplicate destination key"), std::string::npos);
  EXPECT_EQ(user.requests(Request::InputBox)[1].text, "Enter the DESTINATION for the new item");
}

TEST_F(EditorTest, TheNewLinkOfferedNameCountsTheRows) {
  frmMain& f = open();
  auto& addButton = f.QORLinks1.control<forms::CommandButton>("cmdAddIndex");
  user.answerInputBox(std::string("Third"));
  user.click(addButton);
  user.answerInputBox(std::nullopt);
  user.click(addButton);
  auto asked = user.requests(Request::InputBox);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].title, "zudviewer_tests");  // the program's file name
  EXPECT_EQ(asked[0].offered, "New2");
  EXPECT_EQ(asked[1].offered, "New3");
}

// Whole numbers as a person types them are stored as such.
TEST_F(EditorTest, AWholeNumberStorageTypeIsStoredAsTyped) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0}, {"7", 7}, {"-3", -3}, {" 12 ", 12}, {"007", 7}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    frmMain& f = open();
    f.chkAutoPublish.setValue(0);
    f.txtStorageType.setText(text);
    user.click(f.cmdApply);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(stored("Accounts", "Invoices")->get_StorageType(), value);
    forms::Unload(f, forms::unloadMode::AppWindows);
  }
}

// A document class without a release setup still has its batch class: the flag of
// that class is applied on its own, and Apply and Revert go off.
TEST_F(EditorTest, TheNonImageFlagIsAppliedOnADocumentClassWithoutASetup) {
  frmMain& f = open();
  f.chkAutoPublish.setValue(0);
  user.select(f.cmbDocument, 2);  // Memos, no release setup
  ASSERT_EQ(f.cmbDocument.Text(), "Memos");
  ASSERT_FALSE(f.txtStorageType.Enabled());
  user.click(f.chkAllowNonImage);
  ASSERT_TRUE(f.cmdApply.Enabled());
  user.click(f.cmdApply);
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_TRUE(storedAllowNonImage("Accounts"));
  EXPECT_FALSE(f.batchDefDirty());
  EXPECT_FALSE(f.cmdApply.Enabled());
  EXPECT_EQ(f.lblLog.Caption(), "Apply complete.");
  // The setups of the other document classes are untouched.
  EXPECT_EQ(stored("Accounts", "Invoices")->get_TableName(), "Invoices");
  EXPECT_EQ(stored("Accounts", "Letters")->get_TableName(), "");
  // Reopened, the window shows the flag as applied.
  forms::Unload(f, forms::unloadMode::AppWindows);
  frmMain& again = open();
  EXPECT_EQ(again.chkAllowNonImage.Value(), 1);
}

// Apply checks every field before it writes anything, and writes the batch class's
// flag and the setup in one transaction: a failure at any point changes nothing.
TEST_F(EditorTest, ApplyFailingHalfWayLeavesTheDatabaseUnchanged) {
  struct Case {
    const char* name;
    std::function<void(EditorTest&, frmMain&)> spoil;
    const char* text;
  };
  std::vector<Case> cases;
  // The person is told which field is wrong, not the conversion's "Type mismatch"; texts
  // a number conversion would round or read in another notation are no whole numbers.
  for (const char* bad : {"", "abc", "2.5", "3.5", "1e3", "&H10", "2,0", "2147483648", "- 1"}) {
    cases.push_back({bad, [bad](EditorTest&, frmMain& f) { f.txtStorageType.setText(bad); },
                     "-1: StorageType must be a whole number, such as 0."});
  }
  cases.push_back({"the setup cannot be stored",
                   [](EditorTest& t, frmMain&) {
                     CaptureDb(t.files_.path)
                         .run("CREATE TRIGGER refuse_links BEFORE INSERT ON setup_links BEGIN SELECT "
                              "RAISE(ABORT, 'refused'); END");
                   },
                   ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmMain& f = open();
    f.chkAutoPublish.setValue(0);
    user.click(f.chkAllowNonImage);
    f.txtTableName.setText("half applied");
    c.spoil(*this, f);
    user.answerMessageBox(sys::mb::OK);
    user.click(f.cmdApply);
    user.expectDone();
    auto boxes = messageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text.substr(0, std::string(c.text).size()), c.text);
    EXPECT_FALSE(storedAllowNonImage("Accounts"));
    auto back = stored("Accounts", "Invoices");
    EXPECT_EQ(back->get_TableName(), "Invoices");
    EXPECT_EQ(linksOf(*back).size(), 2u);
    EXPECT_FALSE(f.wrapper()->adminDatabase()->InTrans());
    // A failed Apply keeps the changes on show, and Apply stays enabled.
    EXPECT_TRUE(f.setupDirty());
    EXPECT_TRUE(f.cmdApply.Enabled());
    forms::Unload(f, forms::unloadMode::AppWindows);
  }
}

// A row added through the grid's Add button on a grid fuller than its rows is
// scrolled into view and becomes the chosen row.
TEST_F(EditorTest, AddScrollsTheNewLastRowIntoView) {
  frmMain& f = open();
  for (int i = 0; i < 20; ++i) f.links()->Add("", -1, "Extra " + std::to_string(i), "Extra " + std::to_string(i));
  auto& scroll = f.QORLinks1.control<forms::VScrollBar>("vsbIndex");
  const int32_t before = scroll.Value();
  user.answerInputBox(std::string("Newest"));
  user.click(f.QORLinks1.control<forms::CommandButton>("cmdAddIndex"));
  ASSERT_EQ(f.links()->get_LinkCount(), 23);
  EXPECT_EQ(f.links()->get_LinkSelected(), 22);
  EXPECT_GT(scroll.Value(), before);
  EXPECT_EQ(scroll.Value(), scroll.Max());
}

}  // namespace
}  // namespace zudviewer::testing

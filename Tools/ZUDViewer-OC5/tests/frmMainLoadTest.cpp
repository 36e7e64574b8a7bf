// Start-up, the three lists, loading each kind of setup, clearing, secrets on show,
// errors and closing, on a seeded capture database.
#include "Tools/ZUDViewer-OC5/tests/EditorFixture.h"

#include "Platform/Runtime/Error.h"

namespace zudviewer::testing {
namespace {

using Request = forms::ScriptedUser::Request;

// Nothing is selected by hand here: open() alone must pick the first batch class, its first
// document class and that class's first setup, and fill the fields from them. The expected texts
// are the seeded rows, so a change to the seed data has to be matched here.
TEST_F(EditorTest, StartUpLoadsTheFirstClassDocumentAndSetup) {
  frmMain& f = open();
  EXPECT_EQ(f.Caption(), "ZUDViewer");
  EXPECT_EQ(f.cmdCancelChanges.Caption(), "&Revert to last Apply");
  EXPECT_EQ(f.chkAllowNonImage.Caption(), "Allow import of non-image &files");
  // "Empty" is listed although it has no document classes; the clearing test below selects it for
  // that reason.
  EXPECT_EQ(listOf(f.cmbBatch), (std::vector<std::string>{"Accounts", "Empty"}));
  EXPECT_EQ(listOf(f.cmbDocument), (std::vector<std::string>{"Invoices", "Letters", "Memos"}));
  EXPECT_EQ(listOf(f.cmbRelease), (std::vector<std::string>{"PDF Release"}));
  // ASSERT rather than EXPECT, because the next line reads entry 0 and needs it to exist.
  ASSERT_EQ(f.cmbRelSetupID.ListCount(), 1);
  EXPECT_EQ(f.cmbRelSetupID.List(0).substr(0, 1), " ");  // the sign position
  EXPECT_EQ(f.wrapper()->ActiveReleaseSetup->get_DocDef()->get_Name(), "Invoices");

  EXPECT_EQ(f.txtBatchDefName.Text(), "Accounts");
  EXPECT_EQ(f.txtBatchDefDescription.Text(), "Accounts payable");
  EXPECT_EQ(f.txtDocClassName.Text(), "Invoices");
  // The document class name is shown but stays disabled even with a setup loaded.
  EXPECT_FALSE(f.txtDocClassName.Enabled());
  EXPECT_EQ(f.txtImageFilePath.Text(), "/images/acc");
  EXPECT_EQ(f.txtUserName.Text(), "clerk");
  EXPECT_EQ(f.txtStorageType.Text(), "2");
  EXPECT_EQ(f.txtTableName.Text(), "Invoices");
  EXPECT_EQ(f.txtTextFilePath.Text(), "/text");
  EXPECT_EQ(f.cmbImageType.Text(), "JPEG");
  // JPEG is the second offered type yet the one shown above, so the selection follows the setup's
  // stored type and not the list's first entry.
  EXPECT_EQ(listOf(f.cmbImageType), (std::vector<std::string>{"TIFF Group 4", "JPEG"}));
  // ItemData carries the type's number, which is independent of its position: index 0 holds 6 and
  // index 1 holds 14.
  EXPECT_EQ(f.cmbImageType.ItemData(0), 6);
  EXPECT_EQ(f.cmbImageType.ItemData(1), 14);
  EXPECT_EQ(listOf(f.cmbIndexFields), (std::vector<std::string>{"Vendor", "Amount", "Date"}));
  EXPECT_EQ(listOf(f.cmbBatchFields), (std::vector<std::string>{"Region", "Clerk"}));
  EXPECT_EQ(listOf(f.cmbBatchVariableNames), (std::vector<std::string>{"Batch ID", "Batch Name", "Document Count"}));
  // Each of the three field lists shows its first entry.
  EXPECT_EQ(f.cmbIndexFields.ListIndex(), 0);
  EXPECT_EQ(f.cmbBatchFields.ListIndex(), 0);
  EXPECT_EQ(f.cmbBatchVariableNames.ListIndex(), 0);
  EXPECT_EQ(f.chkSkipFirstPage.Value(), 1);
  // 0 because this setup has been saved; the Letters test below sets saved=0 and expects 1.
  EXPECT_EQ(f.chkNew.Value(), 0);
  EXPECT_EQ(f.chkRemainLoaded.Value(), 1);
  EXPECT_EQ(f.txtRelVer.Text(), "4.0");
  EXPECT_EQ(f.txtSetupVer.Text(), "4.1");

  // The keys keep this order in the tests below, which select DbPassword by index 1 and
  // OutputFolder by index 2.
  EXPECT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"PDF Enabled", "DbPassword", "OutputFolder"}));
  // The value box belongs to the key on show, the first one, "PDF Enabled".
  EXPECT_EQ(f.txtCustomValue.Text(), "True");
  EXPECT_TRUE(f.cmbCustomKey.Enabled());
  ASSERT_EQ(f.links()->get_LinkCount(), 2);
  EXPECT_EQ(f.links()->get_Link(0)->get_Destination(), "PDF Title Header Link");
  EXPECT_EQ(f.links()->get_Link(0)->get_Source(), "Vendor");
  EXPECT_EQ(f.links()->get_Link(1)->get_Caption(), "Batch");

  // Filling the fields at start-up changes their texts, but must not count as an edit: both dirty
  // flags stay false, and Apply and Revert stay disabled until somebody edits something.
  EXPECT_FALSE(f.setupDirty());
  EXPECT_FALSE(f.batchDefDirty());
  EXPECT_FALSE(f.cmdApply.Enabled());
  EXPECT_FALSE(f.cmdCancelChanges.Enabled());
  EXPECT_TRUE(messageBoxes().empty());
}

// The batch class's own flag is shown as it is stored, and showing it is no change.
TEST_F(EditorTest, TheBatchClassesNonImageFlagIsShownAsStored) {
  // The row is changed before open(), since the form reads the batch class while it starts.
  CaptureDb(files_.path).run("UPDATE batch_classes SET allow_non_image=1 WHERE name='Accounts'");
  frmMain& f = open();
  EXPECT_EQ(f.chkAllowNonImage.Value(), 1);
  EXPECT_TRUE(f.chkAllowNonImage.Enabled());
  EXPECT_FALSE(f.batchDefDirty());
  EXPECT_FALSE(f.cmdApply.Enabled());
}

// Text() is the value the form works with and displayText() is what a person sees. The two must
// differ for a secret, and the custom value box must switch between masked and plain as the
// selected key changes.
TEST_F(EditorTest, SecretsShowTheFixedMaskAndAreEditedWithoutEcho) {
  frmMain& f = open();
  EXPECT_EQ(f.txtPassword.Text(), kDbSecret);
  EXPECT_EQ(f.txtPassword.displayText(), "********");
  EXPECT_EQ(f.txtConnectString.displayText(), "********");
  EXPECT_EQ(f.txtCustomValue.displayText(), "True");

  user.select(f.cmbCustomKey, 1);  // DbPassword
  // The real value is still held behind the mask, so later edits work on it and not on the
  // asterisks.
  EXPECT_EQ(f.txtCustomValue.Text(), kPropertySecret);
  EXPECT_EQ(f.txtCustomValue.displayText(), "********");
  // Typing must not lift the mask, nor lengthen it: it stays at eight asterisks whatever is added.
  user.type(f.txtCustomValue, "-more");
  EXPECT_EQ(f.txtCustomValue.displayText(), "********");
  // The same text box shows plain text again once the key is not a secret one, even straight after
  // a masked value was edited.
  user.select(f.cmbCustomKey, 2);  // OutputFolder
  EXPECT_EQ(f.txtCustomValue.displayText(), "/out");

  // A password typed into an empty box shows no character of it.
  f.txtPassword.setText("");
  // An empty password shows as empty and not as a mask, so a missing password can be told from a
  // set one.
  EXPECT_EQ(f.txtPassword.displayText(), "");
  user.type(f.txtPassword, "x");
  // One typed character gives eight asterisks, so the mask does not give away the length either.
  EXPECT_EQ(f.txtPassword.displayText(), "********");
}

TEST_F(EditorTest, ASetupWithItsOwnTextIsListedWithItAndLoadsByItsKey) {
  CaptureDb(files_.path).run("UPDATE release_setups SET saved=0 WHERE name='Letters out'");  // never saved
  frmMain& f = open();
  user.select(f.cmbDocument, 1);  // Letters
  // The entry joins the script's name and the setup's own text with " - "; the Invoices setup,
  // listed as "PDF Release" alone, is the case without such a text.
  EXPECT_EQ(listOf(f.cmbRelease), (std::vector<std::string>{"Text Release - Letters out"}));
  EXPECT_EQ(f.wrapper()->ActiveReleaseSetup->get_DocDef()->get_Name(), "Letters");
  // The key is put together from the document class, the batch class, the list text and the
  // setup's id, in that order. The id is taken exactly as cmbRelSetupID shows it, including any
  // leading sign position.
  EXPECT_EQ(zud::ReleaseSetupKey(*f.wrapper()->ActiveReleaseSetup),
            "RS_KEY::Letters:Accounts:Text Release - Letters out:" + f.cmbRelSetupID.Text());
  EXPECT_EQ(f.txtDocClassName.Text(), "Letters");
  EXPECT_EQ(listOf(f.cmbCustomKey), (std::vector<std::string>{"Format"}));
  EXPECT_FALSE(f.cmbCustomKey.Enabled());  // one key only
  EXPECT_TRUE(f.txtCustomValue.Enabled());
  EXPECT_EQ(f.links()->get_LinkCount(), 0);
  EXPECT_EQ(f.chkNew.Value(), 1);
  EXPECT_EQ(f.cmbImageType.ListIndex(), -1);  // type 0 matches no offered type
  EXPECT_EQ(f.chkRemainLoaded.Value(), 0);
  EXPECT_FALSE(f.setupDirty());
}

// The release script's two facts come from two columns: a script that supports
// non-image files but does not stay loaded shows exactly that.
TEST_F(EditorTest, TheScriptsNonImageAndRemainLoadedFactsAreShownApart) {
  CaptureDb(files_.path).run("UPDATE release_scripts SET remain_loaded=0 WHERE name='PDF Release'");
  frmMain& f = open();
  // The seeded script has remain_loaded set, as the start-up test shows. Only with that column at
  // 0 do the two boxes differ, so a form that read one column for both would fail here.
  EXPECT_EQ(f.chkSupportsNonImage.Value(), 1);
  EXPECT_EQ(f.chkRemainLoaded.Value(), 0);
}

// The form starts with Invoices loaded, so the fields have held values before they are expected to
// be empty. Both ways of ending without a setup are covered: a document class that has none, and a
// batch class without document classes.
TEST_F(EditorTest, NothingLoadedClearsAndDisablesEveryField) {
  frmMain& f = open();
  // A document class without a setup: no setup of another class stays on show.
  user.select(f.cmbDocument, 2);  // Memos
  EXPECT_EQ(f.cmbRelease.ListCount(), 0);
  EXPECT_FALSE(f.cmbRelease.Enabled());
  // The controls are checked in loops, so each message carries the control's name; without it a
  // failure would not tell which one was left filled or enabled.
  for (forms::TextBox* t : {&f.txtBatchDefDescription, &f.txtBatchDefName, &f.txtConnectString, &f.txtDocClassName,
                            &f.txtImageFilePath, &f.txtPassword, &f.txtStorageType, &f.txtTableName,
                            &f.txtTextFilePath, &f.txtUserName, &f.txtCustomValue}) {
    EXPECT_EQ(t->Text(), "") << t->Name();
    EXPECT_FALSE(t->Enabled()) << t->Name();
  }
  for (forms::ComboBox* c : {&f.cmbBatchFields, &f.cmbBatchVariableNames, &f.cmbImageType, &f.cmbIndexFields,
                             &f.cmbCustomValue}) {
    EXPECT_EQ(c->ListCount(), 0) << c->Name();
    EXPECT_FALSE(c->Enabled()) << c->Name();
  }
  for (forms::CheckBox* c : {&f.chkNew, &f.chkSkipFirstPage}) {
    EXPECT_EQ(c->Value(), 0) << c->Name();
    EXPECT_FALSE(c->Enabled()) << c->Name();
  }
  // The release script's versions belong to the setup that is gone.
  EXPECT_EQ(f.txtRelVer.Text(), "");
  EXPECT_EQ(f.txtSetupVer.Text(), "");
  EXPECT_EQ(f.links()->get_LinkCount(), 0);
  EXPECT_FALSE(f.links()->get_Enabled());
  EXPECT_EQ(f.cmbCustomKey.ListCount(), 0);
  EXPECT_FALSE(f.cmdAdd.Enabled());
  // 2 is the check box's third state, neither checked nor unchecked. With no release script at
  // hand, 0 would wrongly claim that the script lacks the feature.
  EXPECT_EQ(f.chkSupportsNonImage.Value(), 2);
  EXPECT_EQ(f.chkRemainLoaded.Value(), 2);
  // Emptying the fields is not an edit, just as filling them is not.
  EXPECT_FALSE(f.setupDirty());

  // A batch class without document classes: both setup lists are emptied.
  user.select(f.cmbDocument, 0);
  // Makes sure that a setup is listed again, so the zero counts below result from the change of
  // batch class and are not left over from Memos.
  ASSERT_EQ(f.cmbRelease.ListCount(), 1);
  user.select(f.cmbBatch, 1);
  EXPECT_FALSE(f.cmbDocument.Enabled());
  EXPECT_EQ(f.cmbDocument.ListCount(), 0);
  EXPECT_FALSE(f.cmbRelease.Enabled());
  EXPECT_EQ(f.cmbRelease.ListCount(), 0);
  EXPECT_EQ(f.cmbRelSetupID.ListCount(), 0);
  EXPECT_EQ(f.txtBatchDefName.Text(), "");
  EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(EditorTest, ADatabaseWithoutBatchClassesEndsWithTheCriticalMessage) {
  CaptureDb(files_.path).run("DELETE FROM batch_class_docs");
  CaptureDb(files_.path).run("DELETE FROM release_setups");
  CaptureDb(files_.path).run("DELETE FROM queues");
  CaptureDb(files_.path).run("DELETE FROM batch_classes");
  // The answer is queued before open(), because the box already appears during start-up.
  user.answerMessageBox(sys::mb::OK);
  frmMain& f = open();
  // The form object can still be asked after the program has ended: the form's own flag and the
  // fixture's must both report it.
  EXPECT_TRUE(f.ended());
  EXPECT_TRUE(ended);
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "ZUDViewer-OC5");
  // 16 is the critical icon with an OK button only; ordinary error reports use style 0.
  EXPECT_EQ(boxes[0].style, 16);
  EXPECT_EQ(boxes[0].text,
            "Cannot find any batch classes with associated document classes in the Orvane Capture 3.0 database."
            "\n\r\n\rUse the Orvane Capture 3.0 Administration module to set up and publish batch classes, document "
            "classes, form types and release scripts.\r\n\r\nZUDViewer will now be terminated.");
}

// The failure comes after a good load, which is the risky order: fields of Invoices were on show,
// and none of them may remain beside the Letters selection.
TEST_F(EditorTest, ASetupThatCannotBeOpenedIsReportedAndLeavesNoFieldsOfAnother) {
  frmMain& f = open();
  // The database can no longer give the offered image types: opening any setup fails.
  CaptureDb(files_.path).run("ALTER TABLE image_types RENAME TO image_types_gone");
  // The table is renamed only after open(), so start-up still succeeds and the one box expected
  // below belongs to the selection of Letters.
  user.answerMessageBox(sys::mb::OK);
  user.select(f.cmbDocument, 1);  // Letters
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "ZUDViewer");
  // The box ends in the failure's own source, the capture database here.
  EXPECT_TRUE(boxes[0].text.ends_with("\r\n\r\nSource: OrvDB")) << boxes[0].text;
  EXPECT_EQ(f.txtDocClassName.Text(), "");
  EXPECT_EQ(f.txtPassword.Text(), "");
  EXPECT_EQ(f.links()->get_LinkCount(), 0);
  EXPECT_EQ(f.cmbCustomKey.ListCount(), 0);
  EXPECT_FALSE(f.txtImageFilePath.Enabled());
  // The log line holds the description only, so it is cut out of the box text between the first ":
  // " and the first line break. For "-1: Nothing to delete" followed by a line break, the ": " is
  // at 2 and the break at 21, which gives 17 characters from position 4.
  EXPECT_EQ(f.lblLog.Caption(), boxes[0].text.substr(boxes[0].text.find(": ") + 2,
                                                     boxes[0].text.find("\r\n") - boxes[0].text.find(": ") - 2));
}

TEST_F(EditorTest, ClosingAsksAndOnlyWhenAPersonOrCodeCloses) {
  frmMain& f = open();
  struct Case {
    bool dirty;
    int32_t answer;
    const char* question;
    bool closes;
  };
  // The cases share one form and run in order. The two No answers leave it open for the next case;
  // the Yes closes it, so that case must stay last.
  const Case cases[] = {
      {false, sys::mb::No, "Are you sure you want to quit?", false},
      {true, sys::mb::No, "You have unsaved changes. Are you sure you want to exit?", false},
      {true, sys::mb::Yes, "You have unsaved changes. Are you sure you want to exit?", true},
  };
  for (const Case& c : cases) {
    // Typing into any setup field is enough to make the form dirty; the clean case must come
    // first, because nothing here reverts the edit.
    if (c.dirty) user.type(f.txtTableName, "x");
    user.answerMessageBox(c.answer);
    user.closeWindow(f);
    auto boxes = messageBoxes();
    ASSERT_FALSE(boxes.empty());
    // back() is the newest box, the one this pass has just caused.
    EXPECT_EQ(boxes.back().text, c.question);
    EXPECT_EQ(boxes.back().title, "ZUDViewer");
    EXPECT_EQ(f.loaded(), !c.closes);
    EXPECT_EQ(ended, c.closes);
  }
}

TEST_F(EditorTest, ExitButtonAsksAndAShutdownEndsWithoutAQuestion) {
  frmMain& f = open();
  // Just one answer is queued, for the exit button. The shutdown below must not need another.
  user.answerMessageBox(sys::mb::No);
  user.click(f.cmdExit);
  EXPECT_TRUE(f.loaded());
  EXPECT_EQ(messageBoxes().size(), 1u);
  // AppWindows is the unload reason for the system shutting down, where a question would hold up
  // the shutdown.
  forms::Unload(f, forms::unloadMode::AppWindows);
  EXPECT_FALSE(f.loaded());
  EXPECT_TRUE(ended);
  // Still one box: the count from the exit button has not grown.
  EXPECT_EQ(messageBoxes().size(), 1u);
}

TEST_F(EditorTest, EveryCaptionComesFromTheStringTable) {
  frmMain& f = open();
  // Each pair sets the caption on show beside the expected text. An ampersand marks the access
  // key, so moving it within a caption is a change that this table catches.
  const std::pair<std::string, const char*> captions[] = {
      {f.Caption(), "ZUDViewer"},
      {f.cmdCancelChanges.Caption(), "&Revert to last Apply"},
      {f.chkAutoPublish.Caption(), "A&uto-publish"},
      {f.Frame3.Caption(), "&Standard Properties"},
      {f.chkSkipFirstPage.Caption(), "Skip first page"},
      {f.chkNew.Caption(), "New"},
      {f.lblUserName.Caption(), "UserName:"},
      {f.lblPassword.Caption(), "Password:"},
      {f.lblStorageType.Caption(), "StorageType:"},
      {f.lblTableName.Caption(), "TableName:"},
      {f.lblTextFilePath.Caption(), "TextFilePath:"},
      {f.lblBatchDefName.Caption(), "BatchDefName:"},
      {f.lblBatchFields.Caption(), "BatchFields:"},
      {f.lblBatchVariableNames.Caption(), "BatchVariableNames:"},
      {f.lblConnectString.Caption(), "ConnectString:"},
      {f.lblDocClassName.Caption(), "DocClassName:"},
      {f.lblImageFilePath.Caption(), "ImageFilePath:"},
      {f.lblImageType.Caption(), "ImageType:"},
      {f.lblRelVer.Caption(), "Release version:"},
      {f.lblSetupVer.Caption(), "Setup version:"},
      {f.lblIndexFields.Caption(), "IndexFields:"},
      {f.lblBatchDefDescription.Caption(), "BatchDefDescription:"},
      {f.Frame2.Caption(), "Custom &Properties"},
      {f.cmdDelete.Caption(), "Delete"},
      {f.cmdAdd.Caption(), "Add"},
      {f.Label4.Caption(), "&Value:"},
      {f.Label3.Caption(), "&Key:"},
      {f.Frame1.Caption(), "&Links"},
      {f.cmdExit.Caption(), "E&xit"},
      {f.cmdApply.Caption(), "&Apply"},
      {f.Label6.Caption(), "&Release"},
      {f.Label2.Caption(), "D&ocument:"},
      {f.Label1.Caption(), "Bat&ch:"},
      {f.mnuFile.Caption(), "&File"},
      {f.mnuFileExit.Caption(), "&Exit"},
      {f.chkAllowNonImage.Caption(), "Allow import of non-image &files"},
      {f.chkSupportsNonImage.Caption(), "Supports non-image files"},
      {f.chkRemainLoaded.Caption(), "Remain loaded"},
  };
  for (const auto& [shown, caption] : captions) EXPECT_EQ(shown, caption);
  EXPECT_EQ(f.lblLog.Caption(), "");

  std::vector<std::string> dialog;
  // The dialog is modal, so the click on Add does not return while it is open. The steps to take
  // inside it are therefore handed over first, and the captions are copied out because the dialog
  // is gone afterwards.
  user.inModal([&](forms::Form& dlg) {
    auto& d = static_cast<frmCustom&>(dlg);
    dialog = {d.Caption(), d.lblKey.Caption(), d.lblValue.Caption(), d.cmdOK.Caption(), d.cmdCancel.Caption()};
    // The dialog has to be closed here, or the click on Add below would never return.
    user.click(d.cmdCancel);
  });
  user.click(f.cmdAdd);
  EXPECT_EQ(dialog, (std::vector<std::string>{"New Custom Property", "&Key:", "&Value:", "OK", "Cancel"}));
}

// The error report: the description in the log line, and a box with OK only, the
// program's title, number, description and source.
TEST_F(EditorTest, AnErrorIsReportedWithItsNumberDescriptionAndSource) {
  frmMain& f = open();
  user.select(f.cmbDocument, 1);  // Letters: one property
  // Removes the only property, "Format", so the next click finds an empty list. The first deletion
  // raises no box, as the count of one below confirms.
  user.click(f.cmdDelete);
  f.cmdDelete.setEnabled(true);  // reached with nothing left to delete
  user.answerMessageBox(sys::mb::OK);
  user.click(f.cmdDelete);
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "-1: Nothing to delete\r\n\r\nSource: frmMain.cmdDelete_Click");
  EXPECT_EQ(boxes[0].title, "ZUDViewer");
  EXPECT_EQ(boxes[0].style, 0);
  EXPECT_EQ(f.lblLog.Caption(), "Nothing to delete");
  // The log line is cleared after a while. The test moves its own clock instead of waiting, and
  // DoEvents then lets the due event run.
  clock->advance(5000);
  forms::DoEvents();
  EXPECT_EQ(f.lblLog.Caption(), "");
}

}  // namespace
}  // namespace zudviewer::testing

// A person's input through real widgets (Qt's test library, offscreen): it reaches
// the model as that action, once; what code sets shows at once, without a second event.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Platform/FormsQt/tests/SampleForm.h"

namespace formsqt::test {
namespace {

using namespace forms;

// Sends clicks and keys to the widgets of a shown SampleForm and checks that the model takes each
// action, raises its event the expected number of times, and has the widget show the result. Input
// goes from the widget to the model, where handlers may change or refuse it, and the widget then
// follows the model and not Qt's own default. In the other direction, code sets the model and the
// widget is read straight away. A control added after the form is shown needs syncWindows before
// its widget can be asked for.
class ViewInputTest : public testing::Test {
 protected:
  void SetUp() override { form->Show(); }
  void TearDown() override { Unload(*form); }
  formsqt::View view;
  rt::Ref<SampleForm> form = rt::make<SampleForm>();
};

TEST_F(ViewInputTest, AClickOnARealButtonFocusesItAndFiresClickOnce) {
  int clicks = 0;
  form->cmdOK.Click = [&] { ++clicks; };
  auto* b = widget<QPushButton>(form->cmdOK);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ActiveControl(), &form->cmdOK);
}

TEST_F(ViewInputTest, TypingRaisesChangePerCharacterAndKeyPressMayChangeOrDropIt) {
  int changes = 0;
  std::vector<int16_t> keyDowns;
  form->txtName.Change = [&] { ++changes; };
  form->txtName.KeyDown = [&](int16_t& k, int16_t) { keyDowns.push_back(k); };
  // The character comes by reference: 0 drops it, and another value replaces it before it reaches
  // the text.
  form->txtName.KeyPress = [](int16_t& k) {
    if (k == 'x') k = 0;    // dropped
    if (k == 'a') k = 'A';  // changed
  };
  auto* e = widget<QLineEdit>(form->txtName);
  ASSERT_NE(e, nullptr);
  QTest::keyClicks(e, "xab.@");
  EXPECT_EQ(form->txtName.Text(), "Ab.@");
  // Five keys but four changes, since the dropped 'x' never altered the text. The Backspace below
  // makes the fifth.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(e->text(), "Ab.@");
  // KeyDown reports keys, not characters: letters come in upper case, and '@' comes as the '2' key
  // it shares. The 'x' is here too, because it is dropped later, in KeyPress.
  EXPECT_EQ(keyDowns, (std::vector<int16_t>{'X', 'A', 'B', 190, '2'}));
  QTest::keyClick(e, Qt::Key_Backspace);
  EXPECT_EQ(e->text(), "Ab.");
  EXPECT_EQ(changes, 5);
}

TEST_F(ViewInputTest, AMultiLineTextBoxShowsTheModelsLinesAndCaret) {
  auto& txtNotes = form->add<TextBox>("txtNotes");
  txtNotes.setMultiLine(true);
  txtNotes.Move(3240, 120, 1400, 900);
  form->cmdOK.setDefault(false);  // Enter then ends a line instead of clicking OK
  formsqt::syncWindows();
  txtNotes.SetFocus();
  auto* e = widget<QPlainTextEdit>(txtNotes);
  ASSERT_NE(e, nullptr);
  QTest::keyClicks(e, "ab");
  QTest::keyClick(e, Qt::Key_Return);
  QTest::keyClicks(e, "c");
  // The model ends a line with two characters and Qt's editor with one, so the same text is 5 long
  // here and 4 in the widget, where the caret stands at 4.
  EXPECT_EQ(txtNotes.Text(), "ab\r\nc");
  EXPECT_EQ(e->toPlainText(), "ab\nc");
  EXPECT_EQ(e->textCursor().position(), 4);
  // A caret the person sets with the mouse counts the line end as two in the model.
  QTextCursor c = e->textCursor();
  // Position 3 in the widget is just before the "c". The model counts a, b and both characters of
  // the line end before it, which makes 4.
  c.setPosition(3);
  e->setTextCursor(c);
  EXPECT_EQ(txtNotes.SelStart(), 4);
}

TEST_F(ViewInputTest, CodeSettingTextValueOrListIndexShowsAtOnceAndRaisesItsEventOnce) {
  int changes = 0, checkClicks = 0, comboClicks = 0, listClicks = 0;
  form->txtName.Change = [&] { ++changes; };
  form->chkSave.Click = [&] { ++checkClicks; };
  form->cboKind.Click = [&] { ++comboClicks; };
  form->lstItems.Click = [&] { ++listClicks; };
  form->txtName.setText("set by code");
  form->chkSave.setValue(checkValue::Grayed);
  form->cboKind.setListIndex(2);
  form->lstItems.setListIndex(1);
  EXPECT_EQ(widget<QLineEdit>(form->txtName)->text(), "set by code");
  EXPECT_EQ(widget<QCheckBox>(form->chkSave)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(widget<QComboBox>(form->cboKind)->currentIndex(), 2);
  EXPECT_EQ(widget<QListWidget>(form->lstItems)->currentRow(), 1);
  // Runs what is still queued before the counting, so an event raised a second time, by the widget
  // reporting the change back, would be noticed.
  QApplication::processEvents();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(checkClicks, 1);
  EXPECT_EQ(comboClicks, 1);
  EXPECT_EQ(listClicks, 1);
}

TEST_F(ViewInputTest, APickInARealListOrComboReachesTheModel) {
  int listClicks = 0;
  form->lstItems.Click = [&] { ++listClicks; };
  auto* list = widget<QListWidget>(form->lstItems);
  QRect row = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(form->lstItems.ListIndex(), 2);
  EXPECT_EQ(listClicks, 1);
  EXPECT_EQ(form->ActiveControl(), &form->lstItems);

  auto* combo = widget<QComboBox>(form->cboKind);
  // Qt emits activated for a person's pick, not for a change by code. Emitted by hand, it leaves
  // the combo's own index alone, so the model must take the index from the signal.
  emit combo->activated(1);
  EXPECT_EQ(form->cboKind.Text(), "TIFF");
  // The widget follows the model, also where a handler refuses the pick.
  form->cboKind.Click = [&] { form->cboKind.setListIndex(0); };
  emit combo->activated(2);
  // The pick was 2, but the handler set 0 during Click, so the widget must end on 0.
  EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(ViewInputTest, TypingIntoAnEditableComboGoesThroughTheModel) {
  auto& cboName = form->add<ComboBox>("cboName");
  cboName.Move(3240, 120, 1400, 315);
  cboName.AddItem("Invoices");
  int changes = 0;
  cboName.Change = [&] { ++changes; };
  formsqt::syncWindows();
  cboName.SetFocus();
  auto* combo = widget<QComboBox>(cboName);
  ASSERT_NE(combo, nullptr);
  // Qt gives a combo box a line edit only when it is editable, so this also proves the style of a
  // new ComboBox.
  ASSERT_NE(combo->lineEdit(), nullptr);
  QTest::keyClicks(combo->lineEdit(), "Ord");
  EXPECT_EQ(cboName.Text(), "Ord");
  EXPECT_EQ(combo->lineEdit()->text(), "Ord");
  // One change for each letter typed; the text need not match an item of the list.
  EXPECT_EQ(changes, 3);
}

TEST_F(ViewInputTest, ACheckBoxShowsTheModelsValueAfterAClick) {
  auto* box = widget<QCheckBox>(form->chkSave);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(form->chkSave.Value(), checkValue::Checked);
  form->chkSave.setValue(checkValue::Grayed);
  QTest::mouseClick(box, Qt::LeftButton);  // Qt would go on to Checked; the model unchecks
  EXPECT_EQ(form->chkSave.Value(), checkValue::Unchecked);
  EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST_F(ViewInputTest, TabAndShiftTabMoveTheFocusInTheModelsTabOrder) {
  form->txtName.SetFocus();
  QWidget* window = formsqt::windowOf(*form);
  QTest::keyClick(widget<QLineEdit>(form->txtName), Qt::Key_Tab);
  EXPECT_EQ(form->ActiveControl(), &form->chkSave);
  // focusWidget names the child that holds the focus within the window, even when the window
  // itself is not the active one.
  EXPECT_EQ(window->focusWidget(), widget<QCheckBox>(form->chkSave));
  // The order is now cboKind, txtName, chkSave, so two steps back from the check box end on the
  // combo. In the order of creation, the second step would not have reached it.
  form->cboKind.setTabIndex(0);  // the model's order, not the widgets'
  QTest::keyClick(widget<QCheckBox>(form->chkSave), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(form->ActiveControl(), &form->txtName);
  QTest::keyClick(widget<QLineEdit>(form->txtName), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(form->ActiveControl(), &form->cboKind);
  EXPECT_EQ(window->focusWidget(), widget<QComboBox>(form->cboKind));
}

TEST_F(ViewInputTest, EnterAndEscHitTheDefaultAndCancelButtons) {
  std::vector<std::string> clicked;
  form->cmdOK.Click = [&] { clicked.push_back("OK"); };
  form->cmdCancel.Click = [&] { clicked.push_back("Cancel"); };
  form->txtName.SetFocus();
  // Both keys go to the text box, not to the buttons, so the form has to pass them on. The empty
  // text checked at the end shows that neither left a character behind.
  QTest::keyClick(widget<QLineEdit>(form->txtName), Qt::Key_Return);
  QTest::keyClick(widget<QLineEdit>(form->txtName), Qt::Key_Escape);
  EXPECT_EQ(clicked, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(form->txtName.Text(), "");
}

TEST_F(ViewInputTest, TheCloseBoxAsksQueryUnloadWithItsReasonAndAHandlerMayRefuse) {
  std::vector<int16_t> modes;
  bool refuse = true;
  form->QueryUnload = [&](int16_t& cancel, int16_t mode) {
    modes.push_back(mode);
    // Any value but 0 refuses the unload; true is stored as 1.
    cancel = refuse;
  };
  QWidget* window = formsqt::windowOf(*form);
  ASSERT_TRUE(window->isVisible());
  window->close();
  EXPECT_TRUE(form->isShown());
  EXPECT_TRUE(window->isVisible());
  refuse = false;
  // The window may be gone after this close, so the old pointer is not used again and windowOf is
  // asked afresh. TearDown then unloads a form that is already unloaded.
  window->close();
  EXPECT_FALSE(form->loaded());
  EXPECT_EQ(formsqt::windowOf(*form), nullptr);  // an unloaded form has no window
  EXPECT_EQ(modes, (std::vector<int16_t>{0, 0}));
}

TEST_F(ViewInputTest, ControlsAddedOrHiddenByCodeComeAndGoInTheWindow) {
  auto& extra = form->add<CommandButton>("cmdExtra");
  extra.Move(2760, 2400, 1215, 375);
  extra.setCaption("&Extra");
  formsqt::syncWindows();
  auto* b = widget<QPushButton>(extra);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text(), "&Extra");
  EXPECT_EQ(b->geometry(), QRect(184, 160, 81, 25));  // twips at 15 per pixel
  // Unlike the new button above, controls that already have a widget must show these changes with
  // no syncWindows.
  form->cmdCancel.setVisible(false);
  EXPECT_FALSE(widget<QPushButton>(form->cmdCancel)->isVisible());
  form->cmdOK.setEnabled(false);
  EXPECT_FALSE(widget<QPushButton>(form->cmdOK)->isEnabled());
}

}  // namespace
}  // namespace formsqt::test

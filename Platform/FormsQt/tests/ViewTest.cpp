// The view driven through real widgets (Qt's test library on the offscreen platform):
// what a person does reaches the model as that action, and what code sets shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/FormsQt/View.h"

namespace {

using namespace forms;

// The base Form is built before these references are bound, so add() can be called in the
// initializer list. The references are initialised in the order they are declared, not the order
// of the list, so keep the two the same: that order is the order the controls are added in.
class SampleForm : public Form {
 public:
  SampleForm()
      : txtName(add<TextBox>("txtName")),
        chkSave(add<CheckBox>("chkSave")),
        cmdOK(add<CommandButton>("cmdOK")),
        cmdCancel(add<CommandButton>("cmdCancel")) {
    setCaption("Sample");
    Move(0, 0, 4800, 3000);
    txtName.Move(120, 120, 3000, 315);
    chkSave.Move(120, 600, 3000, 255);
    chkSave.setCaption("Save");
    cmdOK.Move(120, 1200, 1215, 375);
    cmdOK.setCaption("OK");
    cmdOK.setDefault(true);
    cmdCancel.Move(1440, 1200, 1215, 375);
    cmdCancel.setCaption("Cancel");
    cmdCancel.setCancel(true);
  }
  TextBox& txtName;
  CheckBox& chkSave;
  CommandButton& cmdOK;
  CommandButton& cmdCancel;
};

// Null when the control has no widget or has one of another class, so a test that checks for null
// also checks the widget's type.
template <class W>
W* widget(Control& c) {
  return dynamic_cast<W*>(formsqt::widgetOf(c));
}

class ViewTest : public testing::Test {
 protected:
  // Declared before the form, so it is built first and destroyed last: the view is there for the
  // form's whole life.
  formsqt::View view;
  rt::Ref<SampleForm> form = rt::make<SampleForm>();
  // Runs before the fixture's members are destroyed, so the form is unloaded while the view still
  // exists, also when an ASSERT has ended the test early.
  void TearDown() override { Unload(*form); }
};

TEST_F(ViewTest, AClickOnARealButtonFiresClickOnce) {
  int clicks = 0;
  form->cmdOK.Click = [&] { ++clicks; };
  form->Show();
  auto* b = widget<QPushButton>(form->cmdOK);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ActiveControl(), &form->cmdOK);
}

TEST_F(ViewTest, TypingRaisesChangePerCharacterAndKeyPressMayChangeOrDrop) {
  int changes = 0;
  form->txtName.Change = [&] { ++changes; };
  // The key code comes by reference, so the handler's writes decide what is inserted. Of "xab.", x
  // becomes 0 and is dropped, a becomes A, b and the full stop pass unchanged: the text is "Ab."
  // after three changes, not four.
  form->txtName.KeyPress = [](int16_t& k) {
    if (k == 'x') k = 0;          // dropped
    if (k == 'a') k = 'A';        // changed
  };
  form->Show();
  form->txtName.SetFocus();
  auto* e = widget<QLineEdit>(form->txtName);
  ASSERT_NE(e, nullptr);
  QTest::keyClicks(e, "xab.");
  EXPECT_EQ(form->txtName.Text(), "Ab.");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(e->text(), "Ab.");
}

TEST_F(ViewTest, CodeSettingAValueShowsAtOnceAndRaisesItsEventOnce) {
  int changes = 0, clicks = 0;
  form->txtName.Change = [&] { ++changes; };
  form->chkSave.Click = [&] { ++clicks; };
  form->Show();
  form->txtName.setText("set by code");
  form->chkSave.setValue(checkValue::Grayed);
  // Both widgets are read before any events are processed, so a value shown only on a later turn
  // of the event loop would fail here.
  EXPECT_EQ(widget<QLineEdit>(form->txtName)->text(), "set by code");
  EXPECT_EQ(widget<QCheckBox>(form->chkSave)->checkState(), Qt::PartiallyChecked);
  // Lets queued events run before the counts are compared, so that a second Change or Click
  // arriving late is counted too.
  QApplication::processEvents();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 1);
}

}  // namespace

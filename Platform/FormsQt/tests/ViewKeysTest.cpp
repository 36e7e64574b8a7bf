// Keys a person presses in real windows (Qt's test library, offscreen): access keys
// marked by "&" in captions, menu titles and items by their letters, and a combo
// box's list opened by key.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "Platform/Forms/Frame.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/OptionButton.h"
#include "Platform/FormsQt/tests/SampleForm.h"

namespace formsqt::test {
namespace {

using namespace forms;

// The sample form with a label before the text box, a frame of two options, a
// second text box and a menu bar (File: Exit; View: Refresh).
class AccessForm : public SampleForm {
 public:
  AccessForm()
      : lblName(add<Label>("lblName")),
        fraKind(add<Frame>("fraKind")),
        optPdf(add<OptionButton>("optPdf", &fraKind)),
        optTiff(add<OptionButton>("optTiff", &fraKind)),
        txtOther(add<TextBox>("txtOther")),
        mnuFile(add<Menu>("mnuFile")),
        mnuExit(add<Menu>("mnuExit", &mnuFile)),
        mnuView(add<Menu>("mnuView")),
        mnuRefresh(add<Menu>("mnuRefresh", &mnuView)) {
    Move(0, 0, 7200, 4800);
    lblName.setCaption("&Name:");
    lblName.Move(3240, 120, 1200, 255);
    lblName.setTabIndex(0);  // the label stands just before the text box in tab order
    chkSave.setCaption("&Save password");
    cmdOK.setCaption("&Go");
    fraKind.setCaption("&Kind");
    fraKind.Move(3240, 540, 2400, 1000);
    optPdf.setCaption("&PDF");
    optPdf.Move(120, 240, 2000, 255);
    optTiff.setCaption("&TIFF");
    optTiff.Move(120, 600, 2000, 255);
    txtOther.Move(3240, 1700, 2400, 315);
    mnuFile.setCaption("&File");
    mnuExit.setCaption("E&xit");
    mnuView.setCaption("&Save view");  // the same letter as the check box: the control wins
    mnuRefresh.setCaption("&Refresh");
  }
  Label& lblName;
  Frame& fraKind;
  OptionButton& optPdf;
  OptionButton& optTiff;
  TextBox& txtOther;
  Menu& mnuFile;
  Menu& mnuExit;
  Menu& mnuView;
  Menu& mnuRefresh;
};

class ViewKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    form->Show();
    form->txtOther.SetFocus();
    formsqt::syncWindows();
  }
  void TearDown() override { Unload(*form); }
  // Presses a key with modifiers where the person's focus is.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at ? at : formsqt::windowOf(*form), key, modifiers);
  }
  QMenuBar* menuBar() { return formsqt::windowOf(*form)->findChild<QMenuBar*>(); }
  formsqt::View view;
  rt::Ref<AccessForm> form = rt::make<AccessForm>();
};

// A control that the keyboard reached shows its focus frame.
TEST_F(ViewKeysTest, TheKeyboardsFocusIsDrawnOnButtonsAndCheckBoxes) {
  QWidget* check = formsqt::widgetOf(form->chkSave);
  ASSERT_NE(check, nullptr);
  QWidget* window = formsqt::windowOf(*form);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  form->chkSave.SetFocus();
  formsqt::syncWindows();
  ASSERT_TRUE(check->hasFocus());
  const QImage byCode = check->grab().toImage();
  press(Qt::Key_Tab, Qt::ShiftModifier);
  press(Qt::Key_Tab);
  ASSERT_TRUE(check->hasFocus());
  EXPECT_NE(check->grab().toImage(), byCode);
}

TEST_F(ViewKeysTest, AltWithACaptionsLetterActsOnItsControlAndTypesNothing) {
  int goClicks = 0;
  form->cmdOK.Click = [&] { ++goClicks; };
  struct Case {
    Qt::Key key;
    const char* focusAfter;
  };
  const Case cases[] = {
      {Qt::Key_N, "txtName"},   // a label: the next control after it in tab order
      {Qt::Key_S, "chkSave"},   // a check box: focused and ticked
      {Qt::Key_K, "optPdf"},    // a frame: the first control inside it
      {Qt::Key_T, "optTiff"},   // an option button: focused and chosen
      {Qt::Key_G, "cmdOK"},     // a command button: clicked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focusAfter);
    press(c.key, Qt::AltModifier);
    ASSERT_NE(form->ActiveControl(), nullptr);
    EXPECT_EQ(form->ActiveControl()->Name(), c.focusAfter);
  }
  EXPECT_EQ(form->chkSave.Value(), checkValue::Checked);
  EXPECT_TRUE(form->optTiff.Value());
  EXPECT_FALSE(form->optPdf.Value());
  EXPECT_EQ(goClicks, 1);
  EXPECT_EQ(form->txtName.Text(), "");
  // A letter no caption marks types nothing and moves nothing.
  form->txtOther.SetFocus();
  press(Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(form->ActiveControl(), &form->txtOther);
  EXPECT_EQ(form->txtOther.Text(), "");
  // A disabled control's key does nothing.
  form->chkSave.setEnabled(false);
  press(Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(form->ActiveControl(), &form->txtOther);
  EXPECT_EQ(form->chkSave.Value(), checkValue::Checked);
}

TEST_F(ViewKeysTest, AltWithATitlesLetterOpensItsMenuAndALetterChoosesAnItem) {
  int exits = 0, fileOpened = 0;
  form->mnuExit.Click = [&] { ++exits; };
  form->mnuFile.Click = [&] { ++fileOpened; };
  QMenuBar* bar = menuBar();
  ASSERT_NE(bar, nullptr);
  QMenu* file = bar->actions()[0]->menu();
  press(Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(file->isVisible());
  EXPECT_EQ(fileOpened, 1);
  QTest::keyClick(file, Qt::Key_X);
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(file->isVisible());
  // A control's access key comes before a menu title's with the same letter.
  press(Qt::Key_S, Qt::AltModifier);
  EXPECT_FALSE(bar->actions()[1]->menu()->isVisible());
  EXPECT_EQ(form->ActiveControl(), &form->chkSave);
}

TEST_F(ViewKeysTest, AltAloneAndF10EnterTheMenuBarWhereTheArrowsMove) {
  QMenuBar* bar = menuBar();
  ASSERT_NE(bar, nullptr);
  QMenu* file = bar->actions()[0]->menu();
  QMenu* view = bar->actions()[1]->menu();
  press(Qt::Key_F10);
  ASSERT_TRUE(file->isVisible());
  QTest::keyClick(file, Qt::Key_Right);
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(file->isVisible());
  QTest::keyClick(view, Qt::Key_Escape);
  bar->setActiveAction(nullptr);
  ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

  // Alt pressed and released alone; Alt held with another key does not enter the bar.
  QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : formsqt::windowOf(*form);
  QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(at, Qt::Key_Alt, Qt::NoModifier);
  ASSERT_TRUE(file->isVisible());
  QTest::keyClick(file, Qt::Key_Escape);
  bar->setActiveAction(nullptr);
  QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(at, Qt::Key_Q, Qt::AltModifier);
  QTest::keyRelease(at, Qt::Key_Alt, Qt::NoModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(form->txtOther.Text(), "");  // and F10 typed nothing
}

// Column menus (Menu::ColumnBreak) and a column menu that is a submenu, moved in
// with the arrows: down a column, across to the next, Enter chooses.
TEST_F(ViewKeysTest, TheArrowsMoveInMenusDrawnInColumnsAndInTheirSubmenus) {
  auto& mnuSource = form->add<Menu>("mnuSource");
  mnuSource.setVisible(false);
  auto& mnuText = form->add<Menu>("mnuText", &mnuSource);
  mnuText.setCaption("Text Constant");
  auto& mnuFields = form->add<Menu>("mnuFields", &mnuSource);
  mnuFields.setCaption("Index Field");
  std::vector<std::string> chosen;
  std::vector<Menu*> items;
  for (const char* name : {"Amount", "Batch", "Customer", "Date", "Invoice"}) {
    Menu& item = form->add<Menu>(std::string("mnu") + name, &mnuFields);
    item.setCaption(name);
    item.Click = [&chosen, name] { chosen.push_back(name); };
    items.push_back(&item);
  }
  items[2]->setColumnBreak(true);  // Amount Batch | Customer Date | Invoice
  items[4]->setColumnBreak(true);
  items[3]->setEnabled(false);     // Date is passed over
  auto keys = [](std::initializer_list<Qt::Key> list) {
    for (Qt::Key k : list) {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_NE(popup, nullptr) << k;
      QTest::keyClick(popup, k);
    }
  };
  struct Case {
    std::initializer_list<Qt::Key> path;
    const char* chosen;
  };
  const Case cases[] = {
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}, "Customer"},
      {{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Return}, "Customer"},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, "Invoice"},
      {{Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, "Customer"},
  };
  for (const Case& c : cases) {
    chosen.clear();
    QTimer::singleShot(0, qApp, [&] { keys(c.path); });
    form->PopupMenu(mnuFields);
    EXPECT_EQ(chosen, (std::vector<std::string>{c.chosen}));
    // The same in the submenu, reached from its item with the arrows.
    chosen.clear();
    QTimer::singleShot(0, qApp, [&] {
      keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Right});
      keys(c.path);
    });
    form->PopupMenu(mnuSource);
    EXPECT_EQ(chosen, (std::vector<std::string>{c.chosen}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    if (QWidget* left = QApplication::activePopupWidget()) left->close();  // not chosen: no hang
  }
}

TEST_F(ViewKeysTest, F4AndAltDownOpenAComboBoxsListAndThePickReachesTheModel) {
  int clicks = 0, dropDowns = 0;
  form->cboKind.Click = [&] { ++clicks; };
  form->cboKind.DropDown = [&] { ++dropDowns; };
  const Qt::KeyboardModifiers withAlt[] = {Qt::NoModifier, Qt::AltModifier};
  for (Qt::KeyboardModifiers m : withAlt) {
    SCOPED_TRACE(m == Qt::AltModifier ? "Alt+Down" : "F4");
    form->cboKind.setListIndex(0);
    clicks = dropDowns = 0;
    form->cboKind.SetFocus();
    formsqt::syncWindows();
    auto* b = widget<QComboBox>(form->cboKind);
    ASSERT_NE(b, nullptr);
    QTest::keyClick(b, m == Qt::AltModifier ? Qt::Key_Down : Qt::Key_F4, m);
    ASSERT_TRUE(b->view()->isVisible());
    EXPECT_EQ(form->cboKind.ListIndex(), 0);  // opening the list chooses nothing
    QTest::keyClick(b->view(), Qt::Key_Down);
    QTest::keyClick(b->view(), Qt::Key_Return);
    EXPECT_FALSE(b->view()->isVisible());
    EXPECT_EQ(form->cboKind.ListIndex(), 1);
    EXPECT_EQ(form->cboKind.Text(), "TIFF");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dropDowns, 1);
    EXPECT_EQ(b->currentText(), "TIFF");
  }
}

}  // namespace
}  // namespace formsqt::test

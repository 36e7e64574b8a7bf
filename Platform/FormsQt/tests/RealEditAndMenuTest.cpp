// The edit keys and long menus under a person's real keyboard and mouse (an X server
// of the test's own, events through XTEST): Ctrl+V and the other edit keys reach the
// text box's model and the desktop's clipboard; a long source menu opened by a click
// has every item on the screen.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "Platform/FormsQt/tests/LongMenu.h"
#include "Platform/FormsQt/tests/RealInput.h"
#include "Platform/FormsQt/tests/SampleForm.h"

namespace formsqt::test {
namespace {

using namespace forms;

class RealEditAndMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    QOR_REQUIRE_REAL_INPUT();
    form->Show();
    ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*form)));
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Unload(*form);
  }
  static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

  formsqt::View view;
  rt::Ref<SampleForm> form = rt::make<SampleForm>();
};

TEST_F(RealEditAndMenuTest, EditKeysPasteCopyAndUndoThroughTheDesktopClipboard) {
  auto* name = widget<QLineEdit>(form->txtName);
  ASSERT_NE(name, nullptr);
  std::vector<std::string> changes;
  form->txtName.Change = [&] { changes.push_back(form->txtName.Text()); };
  QGuiApplication::clipboard()->setText("//hub/share/in");
  RealInput::click(*name);
  ASSERT_EQ(form->ActiveControl(), &form->txtName);
  RealInput::key(XK_v, {XK_Control_L});
  EXPECT_EQ(form->txtName.Text(), "//hub/share/in");
  EXPECT_EQ(name->text(), "//hub/share/in");
  EXPECT_EQ(changes, (std::vector<std::string>{"//hub/share/in"}));
  RealInput::type("/");
  RealInput::key(XK_Insert, {XK_Shift_L});
  EXPECT_EQ(form->txtName.Text(), "//hub/share/in///hub/share/in");
  RealInput::key(XK_z, {XK_Control_L});
  EXPECT_EQ(form->txtName.Text(), "//hub/share/in/");
  EXPECT_EQ(name->text(), "//hub/share/in/");
  // Select all and copy: the text goes to the desktop's clipboard.
  RealInput::key(XK_a, {XK_Control_L});
  RealInput::key(XK_c, {XK_Control_L});
  EXPECT_EQ(clipboardText(), "//hub/share/in/");
  RealInput::key(XK_Delete, {XK_Shift_L});  // cut
  EXPECT_EQ(form->txtName.Text(), "");
  EXPECT_EQ(clipboardText(), "//hub/share/in/");
  // A masked box gives nothing to the clipboard, by any of the keys.
  form->txtName.setPasswordChar("*");
  form->txtName.setText("pw-secret");
  QGuiApplication::clipboard()->setText("before");
  RealInput::key(XK_a, {XK_Control_L});
  RealInput::key(XK_c, {XK_Control_L});
  RealInput::key(XK_Insert, {XK_Control_L});
  RealInput::key(XK_x, {XK_Control_L});
  EXPECT_EQ(clipboardText(), "before");
  EXPECT_EQ(form->txtName.Text(), "pw-secret");
  EXPECT_EQ(name->text(), "*********");
}

TEST_F(RealEditAndMenuTest, ALongSourceMenuOpenedByAClickHasEveryItemOnTheScreen) {
  // 102 index fields, broken into columns by the model from the screen's height.
  LongMenu menu = addLongMenu(*form, 102);
  ASSERT_LT(menu.perColumn, 102);
  form->cmdOK.Click = [&] { form->PopupMenu(*menu.top); };
  int chosen = 0;
  form->control<Menu>("mnuField102").Click = [&] { ++chosen; };
  int checked = 0;
  bool done = false;
  // Once the pop-up is open (inside the click's handler), open its submenu with a
  // click, check it, and choose the last field with a click.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!top) return;
    poll.stop();
    QAction* fields = top->actions().value(1);
    if (fields) {
      RealInput::click(*top, top->actionGeometry(fields).center());
      RealInput::waitUntil([&] { return QApplication::activePopupWidget() != top; }, 2500);
    }
    QWidget* sub = QApplication::activePopupWidget();
    if (sub && sub != top) {
      checked = expectEveryItemOnScreen(*sub);
      for (QWidget* cell : sub->findChildren<QWidget*>()) {
        if (cell->accessibleName() != "Field 102") continue;
        RealInput::click(*cell);
        RealInput::waitUntil([&] { return QApplication::activePopupWidget() != sub; }, 2500);
      }
    }
    while (QWidget* left = QApplication::activePopupWidget()) left->close();  // never a hang
    done = true;
  });
  poll.start();
  auto* ok = widget<QPushButton>(form->cmdOK);
  ASSERT_NE(ok, nullptr);
  RealInput::click(*ok);
  ASSERT_TRUE(RealInput::waitUntil([&] { return done; }));
  EXPECT_EQ(checked, 102);
  EXPECT_EQ(chosen, 1);
}

}  // namespace
}  // namespace formsqt::test

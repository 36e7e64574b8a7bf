// The grid in real windows (Qt's test library, offscreen): a click on a row's real
// text box selects the row, the Space key pops up the real source menu, typing a
// text constant and Enter commit it, the real scroll bar scrolls the rows and the
// real Add button adds one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "Common/QORLinksCtl/QORLinks.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/Forms/VScrollBar.h"
#include "Platform/FormsQt/View.h"

namespace qorlinks::testing {
namespace {

template <class W>
W* widget(forms::Control& c) {
  return dynamic_cast<W*>(formsqt::widgetOf(c));
}

class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->Move(0, 0, 7500, 4000);
    uc = &forms::siteUserControl(*form, kProgIdQORLinks, "lnkFields");
    uc->Move(120, 120, 7050, 3255);
    grid = rt::queryInterface<_QORLinks>(rt::Ref<rt::Object>(uc));
    for (int i = 1; i <= 12; ++i) grid->Add("Field" + std::to_string(i), 0, "", "");
    form->Show();
    QWidget* window = formsqt::windowOf(*form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override { forms::Unload(*form); }
  forms::TextBox& row(int16_t slot) { return static_cast<forms::TextBox&>(uc->findArray("txtIndexData")->Item(slot)); }

  formsqt::View view;
  rt::Ref<forms::Form> form = rt::make<forms::Form>();
  forms::UserControl* uc = nullptr;
  rt::Ref<_QORLinks> grid;
};

TEST_F(GridViewTest, ARowIsSelectedEditedThroughItsMenuAndCommittedInRealWidgets) {
  auto* box = widget<QLineEdit>(row(1));
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(grid->get_LinkSelected(), 1);
  auto* dropDown = widget<QPushButton>(uc->findArray("cmdMenu")->Item(1));
  ASSERT_NE(dropDown, nullptr);
  EXPECT_TRUE(dropDown->isVisible());

  QTimer::singleShot(0, qApp, [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (QAction* a : popup->actions()) {
      if (a->text() == "&Text Constant") {
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
        return;
      }
    }
    ADD_FAILURE() << "no Text Constant entry";
    popup->close();
  });
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(row(1).Locked());
  QTest::keyClicks(box, "Hello");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "Hello");
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), 1);
  EXPECT_EQ(box->text(), "\"Hello\"");
  EXPECT_EQ(grid->get_LinkSelected(), 2);
}

TEST_F(GridViewTest, TheRealScrollBarAndAddButtonDriveTheGrid) {
  auto* bar = widget<QScrollBar>(uc->control<forms::VScrollBar>("vsbIndex"));
  ASSERT_NE(bar, nullptr);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(uc->control<forms::VScrollBar>("vsbIndex").Value(), 3);
  EXPECT_EQ(row(0).Text(), "Field4");
  auto* add = widget<QPushButton>(uc->control<forms::CommandButton>("cmdAddIndex"));
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(grid->get_LinkCount(), 13);
  EXPECT_EQ(grid->get_LinkSelected(), 12);
  EXPECT_EQ(widget<QLineEdit>(row(8))->text(), "");
  EXPECT_TRUE(row(8).hasFocus());
}

}  // namespace
}  // namespace qorlinks::testing

// The grid under a person's real mouse (an X server of the test's own, input through
// XTEST): a click on a row's drop-down button, slow or quick, opens the row's source
// menu, from the row itself and from another row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "Common/QORLinksCtl/QORLinks.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/FormsQt/View.h"
#include "Platform/FormsQt/tests/RealInput.h"

namespace qorlinks::testing {
namespace {

using formsqt::test::RealInput;

class GridRealInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QOR_REQUIRE_REAL_INPUT();
    form->Move(0, 0, 7500, 4000);
    uc = &forms::siteUserControl(*form, kProgIdQORLinks, "lnkFields");
    uc->Move(120, 120, 7050, 3255);
    grid = rt::queryInterface<_QORLinks>(rt::Ref<rt::Object>(uc));
    for (int i = 1; i <= 5; ++i) grid->Add("Field" + std::to_string(i), 0, "", "");
    form->Show();
    ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*form)));
  }
  void TearDown() override {
    if (form->loaded()) forms::Unload(*form);
  }
  forms::TextBox& row(int16_t slot) { return static_cast<forms::TextBox&>(uc->findArray("txtIndexData")->Item(slot)); }
  QPushButton* dropDown(int16_t slot) {
    return dynamic_cast<QPushButton*>(formsqt::widgetOf(uc->findArray("cmdMenu")->Item(slot)));
  }
  // Watches for the source menu while the grid waits in it: notes its entries, closes it.
  void closeMenuWhenOpen() {
    menuEntries.clear();
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!popup) return;
      for (QAction* a : popup->actions()) menuEntries.push_back(a->text().toStdString());
      popup->close();
      poll->stop();
      poll->deleteLater();
    });
    poll->start(5);
    // A menu that never opens: the watch ends with the test.
    QTimer::singleShot(3000, poll, [poll] { poll->deleteLater(); });
  }
  bool menuOpened() const {
    return std::find(menuEntries.begin(), menuEntries.end(), "&Text Constant") != menuEntries.end();
  }

  formsqt::View view;
  rt::Ref<forms::Form> form = rt::make<forms::Form>();
  forms::UserControl* uc = nullptr;
  rt::Ref<_QORLinks> grid;
  std::vector<std::string> menuEntries;
};

TEST_F(GridRealInputTest, AClickOnTheSelectedRowsDropDownOpensItsMenu) {
  for (bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "quick click" : "slow click");
    auto* box = dynamic_cast<QLineEdit*>(formsqt::widgetOf(row(2)));
    ASSERT_NE(box, nullptr);
    RealInput::click(*box);
    ASSERT_EQ(grid->get_LinkSelected(), 2);
    QPushButton* button = dropDown(2);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    closeMenuWhenOpen();
    if (quick) {
      RealInput::quickClick(*button);
    } else {
      RealInput::click(*button);
    }
    RealInput::waitUntil([&] { return !menuEntries.empty(); }, 2000);
    EXPECT_TRUE(menuOpened());
    EXPECT_EQ(grid->get_LinkSelected(), 2);
    EXPECT_TRUE(button->isVisible());
  }
}

}  // namespace
}  // namespace qorlinks::testing

// The runner's main window and its batch tree in real widgets (offscreen): the tree
// as Qt shows it, expanding, selecting with the mouse, and a command chosen in the
// real pop-up menu; the login dialog; the first start on a missing database.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "Platform/FormsQt/View.h"
#include "Platform/System/Settings.h"
#include "Tools/ZudRunner-OC5/RunnerStart.h"
#include "Tools/ZudRunner-OC5/WrapperLogin.h"
#include "Tools/ZudRunner-OC5/frmImport.h"
#include "Tools/ZudRunner-OC5/frmMain.h"
#include "Tools/ZudRunner-OC5/tests/WrapperFixture.h"

namespace zud::testing {
namespace {

class RunnerViewTest : public WrapperTest {
 protected:
  void SetUp() override {
    WrapperTest::SetUp();
    w_ = wrapper();
    batch_ = sampleBatch(*w_, 1);
    main_ = rt::make<frmMain>("ZudRunnerViewTest", [this] { return w_; });
    main_->endProgram = [] {};
    main_->Show();
    formsqt::syncWindows();
    tree_ = qobject_cast<QTreeWidget*>(formsqt::widgetOf(main_->PelundraTest.tvUpgrade));
  }
  void TearDown() override {
    forms::Unload(*main_, forms::unloadMode::AppWindows);
    forms::Unload(main_->splash());
  }
  // The item of a node by its text, searched depth first.
  QTreeWidgetItem* item(const QString& text) {
    auto found = tree_->findItems(text, Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchStartsWith);
    return found.isEmpty() ? nullptr : found.front();
  }
  static void soon(std::function<void()> act) { QTimer::singleShot(0, qApp, std::move(act)); }

  formsqt::View view_;
  rt::Ref<clsOrvaneWrapper> w_;
  rt::Ref<frmMain> main_;
  std::string batch_;
  QTreeWidget* tree_ = nullptr;
};

TEST_F(RunnerViewTest, TheTreeShowsExpandedWithPicturesAndFollowsTheMouse) {
  ASSERT_NE(tree_, nullptr);
  EXPECT_TRUE(formsqt::windowOf(*main_)->isVisible());
  EXPECT_FALSE(formsqt::windowOf(main_->splash()) && formsqt::windowOf(main_->splash())->isVisible());
  ASSERT_EQ(tree_->topLevelItemCount(), 4);
  EXPECT_EQ(tree_->topLevelItem(0)->text(0), "Accounts");
  QTreeWidgetItem* document = item(QString::fromStdString(batch_ + " #1"));
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(document->parent()->isExpanded());
  EXPECT_FALSE(document->icon(0).isNull());

  QTreeWidgetItem* credit = item("Credit Note");
  QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, tree_->visualItemRect(credit).center());
  EXPECT_EQ(w_->ActiveFormDef->get_Name(), "Credit Note");
  EXPECT_EQ(main_->PelundraTest.tvUpgrade.SelectedItem()->Text(), "Credit Note");

  tree_->topLevelItem(1)->setExpanded(false);  // Transfers collapsed by the person
  EXPECT_FALSE(main_->PelundraTest.tvUpgrade.Nodes().find("BTransfers")->Expanded());
}

TEST_F(RunnerViewTest, ACommandChosenInTheRealPopupMenuRuns) {
  database().run("UPDATE batches SET state=2 WHERE name=?", {batch_});
  QStringList shown;
  soon([&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (QAction* a : popup->actions()) shown << a->text();
    QAction* suspend = popup->actions()[2];
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(suspend).center());
  });
  QTreeWidgetItem* document = item(QString::fromStdString(batch_ + " #1"));
  QTest::mouseClick(tree_->viewport(), Qt::RightButton, {}, tree_->visualItemRect(document).center());
  formsqt::syncWindows();
  EXPECT_EQ(shown.size(), 5) << shown.join("|").toStdString();
  EXPECT_EQ(placeOf(batch_).second, kBatchSuspended);
  EXPECT_EQ(w_->ActiveBatchInfo->get_Name(), batch_);
}

// A person without a mouse: the arrows walk the tree (each node chosen as a click
// chooses it), Left and Right collapse and expand, and the menu key opens the
// chosen node's menu.
TEST_F(RunnerViewTest, TheKeyboardWalksTheTreeAndOpensTheMenu) {
  forms::TreeView& tv = main_->PelundraTest.tvUpgrade;
  tv.SetFocus();
  formsqt::syncWindows();
  forms::TreeNode* transfers = tv.Nodes().find("BTransfers");
  tv.setSelectedItem(transfers);
  const QString above = tree_->itemAbove(item(QString::fromStdString(transfers->Text())))->text(0);
  QTest::keyClick(tree_, Qt::Key_Left);  // collapses the expanded class
  EXPECT_FALSE(transfers->Expanded());
  QTest::keyClick(tree_, Qt::Key_Up);
  ASSERT_NE(tv.SelectedItem(), nullptr);
  EXPECT_EQ(QString::fromStdString(tv.SelectedItem()->Text()), above);
  QTest::keyClick(tree_, Qt::Key_Home);
  QTest::keyClick(tree_, Qt::Key_Right);  // already expanded: to the first child
  EXPECT_EQ(QString::fromStdString(tv.SelectedItem()->Text()), tree_->topLevelItem(0)->child(0)->text(0));

  QTreeWidgetItem* document = item(QString::fromStdString(batch_ + " #1"));
  tv.setSelectedItem(nullptr);
  for (int i = 0; i < 40 && tree_->currentItem() != document; ++i) {
    QTest::keyClick(tree_, Qt::Key_Down);
    formsqt::syncWindows();
  }
  EXPECT_EQ(w_->ActiveBatchInfo->get_Name(), batch_);
  QStringList shown;
  soon([&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (QAction* a : popup->actions()) shown << a->text();
    popup->close();
  });
  QTest::keyClick(tree_, Qt::Key_Menu);
  formsqt::syncWindows();
  EXPECT_EQ(shown.size(), 5) << shown.join("|").toStdString();  // the document's menu
  QTest::keyClick(tree_, Qt::Key_Up);  // a later arrow opens no menu
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Without a window manager nothing else hands the keyboard on: a dialog that closes
// gives it back to the window below, so a person can go on typing.
TEST_F(RunnerViewTest, AClosedDialogGivesTheKeyboardBackToTheMainWindow) {
  QWidget* mainWindow = formsqt::windowOf(*main_);
  QApplication::setActiveWindow(mainWindow);
  soon([&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(frmImport::instance().ShowForm());
  formsqt::syncWindows();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), mainWindow);
}

// A refused entry: the dialog stays and shows the whole failure text above its
// buttons, then takes the right password.
class RunnerLoginTest : public WrapperTest {
 protected:
  formsqt::View view_;
};

TEST_F(RunnerLoginTest, TheFailureTextShowsWholeAboveTheButtons) {
  sys::SaveSetting("ZudRunnerLoginTest", kLoginSection, kLoginUserKey, kUser);
  const QString failure = "The system could not log you on.";
  bool looked = false;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible()) return;
    QLabel* status = nullptr;
    for (auto* l : dialog->findChildren<QLabel*>()) {
      if (l->isVisible() && l->text().startsWith(failure)) status = l;
    }
    if (!status) {  // the first try: a wrong password
      QTest::keyClicks(dialog, "wrong");
      return QTest::keyClick(dialog, Qt::Key_Return);
    }
    looked = true;
    auto* ok = dialog->findChild<QPushButton*>("cmdOK");
    QWidget* client = ok->parentWidget();
    QRect text = status->geometry();
    EXPECT_LE(status->heightForWidth(text.width()), text.height()) << status->text().toStdString();
    EXPECT_LE(text.bottom(), ok->geometry().top());
    EXPECT_LE(ok->geometry().bottom(), client->height());
    QTest::keyClicks(dialog, kPassword);
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  person.start(0);
  auto w = loginWrapper("ZudRunnerLoginTest", "Login", files_.path);
  person.stop();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(w);
}

// The first start answered in the real windows: Yes to the new database, the
// administrator's entry in the login dialog; the runner is then logged in as that
// administrator, and no second login dialog asks for the same entry again.
TEST(RunnerFirstStartTest, TheNewDatabasesAdministratorIsLoggedInWithoutAskingAgain) {
  formsqt::View view;
  CaptureDbFiles files;
  const std::string app = "ZudRunnerFirstStartTest";
  std::vector<std::string> asked;  // the caption of each modal window that came up
  QPointer<QWidget> answered;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == answered || !modal->isVisible()) return;
    answered = modal;
    asked.push_back(modal->windowTitle().toStdString());
    if (auto* yes = modal->findChild<QPushButton*>("cmdButton(0)"); yes && asked.size() == 1) {
      return QTest::mouseClick(yes, Qt::LeftButton);
    }
    if (asked.size() > 2) {  // asked again: the person gives up
      return QTest::mouseClick(modal->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    }
    // Typed as a person types: the user name box has the focus.
    QTest::keyClicks(modal, "owner");
    QTest::keyClick(modal, Qt::Key_Tab);
    QTest::keyClicks(modal, "first entry");
    QTest::keyClick(modal, Qt::Key_Return);
  });
  person.start(0);

  rt::Ref<clsOrvaneWrapper> wrapper;
  auto main = rt::make<frmMain>(app, [&wrapper] { return wrapper; });
  wrapper = startRunner(app, files.path, *main);
  person.stop();
  forms::Unload(*main, forms::unloadMode::AppWindows);
  forms::Unload(main->splash());

  EXPECT_EQ(asked, (std::vector<std::string>{"ZUDRunner", "New capture database: administrator"}));
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(rt::CStr(rt::getProperty(wrapper->ActiveBatchDef.get(), "Name")), "Sample Documents");
  EXPECT_EQ(sys::GetSetting(app, kLoginSection, kLoginUserKey), "owner");
  EXPECT_NO_THROW(newDbLogin(files.path)->Login("owner", "first entry"));
}

}  // namespace
}  // namespace zud::testing

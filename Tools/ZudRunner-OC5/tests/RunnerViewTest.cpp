// The runner's main window and its batch tree in real widgets (offscreen): the tree
// as Qt shows it, expanding, selecting with the mouse, and a command chosen in the
// real pop-up menu.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "Platform/FormsQt/View.h"
#include "Tools/ZudRunner-OC5/frmMain.h"
#include "Tools/ZudRunner-OC5/tests/WrapperFixture.h"

namespace zud::testing {
namespace {

class RunnerViewTest : public WrapperTest {
 protected:
  void SetUp() override {
    WrapperTest::SetUp();
    w_ = wrapper();
    w_->SetActiveBatchDef("Accounts");
    w_->SetActiveDocDef("Invoices");
    w_->SetActiveFormDef("Invoice Form");
    batch_ = w_->CreateNewScanBatch(1, 1);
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

}  // namespace
}  // namespace zud::testing

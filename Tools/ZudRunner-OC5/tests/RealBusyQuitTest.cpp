// A person who quits while the runner is busy, with a real mouse (an X server of the
// test's own, events through XTEST): Release chosen on a document, and while the
// release runs, File > Exit clicked; the question comes once the release is done
// and Yes ends the program. What the person clicked while the window was going
// must not reach the window after it is gone.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeWidget>

#include "Platform/Forms/MessageBoxForm.h"
#include "Platform/FormsQt/View.h"
#include "Platform/FormsQt/tests/RealInput.h"
#include "Tools/ZudRunner-OC5/frmMain.h"
#include "Tools/ZudRunner-OC5/tests/WrapperFixture.h"

namespace zud::testing {
namespace {

using formsqt::test::RealInput;

class RealBusyQuitTest : public WrapperTest {
 protected:
  void SetUp() override {
    QOR_REQUIRE_REAL_INPUT();
    WrapperTest::SetUp();
    w_ = wrapper();
    batch_ = sampleBatch(*w_, 1);
    main_ = rt::make<frmMain>("ZudRunnerRealBusyQuitTest", [this] { return w_; });
    main_->endProgram = [this] { ++ended_; };
    main_->Show();
    formsqt::syncWindows();
    ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*main_)));
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (main_ && main_->loaded()) forms::Unload(*main_, forms::unloadMode::AppWindows);
    if (main_ && main_->splash().loaded()) forms::Unload(main_->splash());
  }
  // Where a menu bar title or a pop-up menu's item is, on the screen.
  static QPoint onScreen(QWidget& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
      if (QString(a->text()).remove('&') != text) continue;
      if (auto* bar = qobject_cast<QMenuBar*>(&menu)) return bar->mapToGlobal(bar->actionGeometry(a).center());
      if (auto* popup = qobject_cast<QMenu*>(&menu)) return popup->mapToGlobal(popup->actionGeometry(a).center());
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    return {};
  }

  formsqt::View view_;
  rt::Ref<clsOrvaneWrapper> w_;
  rt::Ref<frmMain> main_;
  std::string batch_;
  int ended_ = 0;
};

TEST_F(RealBusyQuitTest, ExitClickedDuringAReleaseAndAnsweredYesEndsTheProgram) {
  QWidget* window = formsqt::windowOf(*main_);
  auto* bar = window->findChild<QMenuBar*>();
  auto* tree = qobject_cast<QTreeWidget*>(formsqt::widgetOf(main_->PelundraTest.tvUpgrade));
  ASSERT_TRUE(bar && tree);

  // Where File > Exit shows: the menu opened once and closed.
  const QPoint file = onScreen(*bar, "File");
  RealInput::click(*bar, bar->mapFromGlobal(file));
  ASSERT_TRUE(RealInput::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
  const QPoint exit = onScreen(*QApplication::activePopupWidget(), "Exit");
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  RealInput::settle();

  // While the release runs (its first log line), the person clicks File, then Exit.
  bool queued = false;
  w_->Log.connect([&](const std::string&) {
    if (queued) return;
    queued = true;
    RealInput::queueClick(file);
    RealInput::queueClick(exit);
  });
  // The document's menu: Release. Then the question: Yes.
  int asked = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !queued) {
      const QPoint release = onScreen(*menu, "Release");
      RealInput::click(*menu, menu->mapFromGlobal(release));
      return;
    }
    for (forms::Form* f : forms::loadedForms()) {
      auto* box = dynamic_cast<forms::MessageBoxForm*>(f);
      QWidget* boxWindow = box ? formsqt::windowOf(*box) : nullptr;
      if (!boxWindow || !boxWindow->isVisible() || box->lblPrompt.Caption() != "Are you sure you want to quit?") continue;
      // Yes is the box's default button: Enter answers it.
      ++asked;
      poll.stop();
      RealInput::waitShown(*boxWindow);
      RealInput::key(XK_Return);
      return;
    }
  });
  poll.start();
  // A menu or question left open would hold the test for ever: after 30 s it fails,
  // and they are closed.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the release, the question or the end did not come within 30 s";
    poll.stop();
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (forms::Form* f : forms::loadedForms())
      if (dynamic_cast<forms::MessageBoxForm*>(f)) forms::Unload(*f);
  });
  watchdog.start(30000);
  QTreeWidgetItem* document = tree->findItems(QString::fromStdString(batch_ + " #1"), Qt::MatchStartsWith | Qt::MatchRecursive).value(0);
  ASSERT_NE(document, nullptr);
  RealInput::quickClick(*tree->viewport(), tree->visualItemRect(document).center(), 3);
  // The program runs on until its window is closed, as the runner's main does.
  ASSERT_TRUE(RealInput::waitUntil([&] { return !main_->loaded(); }, 30000));
  formsqt::runUntilClosed();
  RealInput::settle();
  poll.stop();
  watchdog.stop();
  EXPECT_TRUE(queued);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ended_, 1);
  EXPECT_NE(scriptJournal().find("release "), std::string::npos);
}

}  // namespace
}  // namespace zud::testing

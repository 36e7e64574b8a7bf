// A person's mouse and keyboard through a real X server (Xvfb and XTEST): the events
// reach the model in the order a real device gives them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "Platform/Forms/Label.h"
#include "Platform/Forms/Timer.h"
#include "Platform/Forms/UpDown.h"
#include "Platform/System/Clock.h"

#include "Platform/FormsQt/tests/RealInput.h"
#include "Platform/FormsQt/tests/SampleForm.h"

namespace formsqt::test {
namespace {

using namespace forms;

class RealInputTest : public testing::Test {
 protected:
  void SetUp() override {
    QOR_REQUIRE_REAL_INPUT();
    form->Show();
    ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*form)));
  }
  void TearDown() override { Unload(*form); }
  // Runs `act` once the program's loop waits on the clock (not from a pass of its events).
  static void whenWaiting(sys::VirtualClock& clock, std::function<void()> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &clock, act = std::move(act)] {
      if (clock.waiting() == 0) return;
      poll->stop();
      poll->deleteLater();
      act();
    });
    poll->start(5);
  }
  // Hides a window that a fault would leave up, so the test fails instead of hanging.
  void endWithin(forms::Form& shown, int ms) {
    rt::Ref<forms::Form> keep(&shown);
    QTimer::singleShot(ms, qApp, [keep] {
      if (keep->isShown()) keep->Hide();
    });
  }
  formsqt::View view;
  rt::Ref<SampleForm> form = rt::make<SampleForm>();
};

TEST_F(RealInputTest, AClickAndAQuickClickOnAButtonEachFireOneClickAndTypingReachesTheFocusedBox) {
  int clicks = 0;
  form->cmdCancel.Click = [&] { ++clicks; };
  auto* cancel = widget<QPushButton>(form->cmdCancel);
  ASSERT_NE(cancel, nullptr);
  RealInput::click(*cancel);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ActiveControl(), &form->cmdCancel);
  RealInput::quickClick(*cancel);
  EXPECT_EQ(clicks, 2);

  auto* name = widget<QLineEdit>(form->txtName);
  ASSERT_NE(name, nullptr);
  RealInput::click(*name);
  EXPECT_EQ(form->ActiveControl(), &form->txtName);
  RealInput::type("Ab 1!");
  EXPECT_EQ(form->txtName.Text(), "Ab 1!");
  RealInput::key(XK_BackSpace);
  EXPECT_EQ(form->txtName.Text(), "Ab 1");
  EXPECT_EQ(name->text(), "Ab 1");
}

// A status line that a click shows and a timer clears later: the timer, started by the
// click's handler while the program's own loop (its windows modeless) already waits,
// fires when its time has passed on the pack's clock, and not before.
TEST_F(RealInputTest, ATimerStartedByAClickInTheProgramsLoopFiresWhenItsTimeHasPassed) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  auto& status = form->add<Label>("lblStatus");
  status.Move(2880, 2400, 1800, 255);
  auto& clear = form->add<Timer>("tmrClear");
  clear.setEnabled(false);
  clear.setInterval(3000);
  form->cmdCancel.Click = [&] {
    status.setCaption("Apply complete.");
    clear.setEnabled(true);
  };
  std::vector<std::string> seen;
  clear.TimerEvent = [&] {
    clear.setEnabled(false);
    status.setCaption("");
    seen.push_back("cleared at " + std::to_string(clock->tickMs()));
    form->Hide();
  };
  formsqt::syncWindows();
  whenWaiting(*clock, [&] {
    RealInput::quickClick(*widget<QPushButton>(form->cmdCancel));
    seen.push_back(status.Caption());
    clock->advance(2999);
    RealInput::waitUntil([] { return false; }, 50);  // the loop turns; the line stays
    seen.push_back(status.Caption());
    clock->advance(1);  // the loop's wait fires the timer once this step has returned
  });
  endWithin(*form, 10000);
  formsqt::runUntilClosed();
  EXPECT_EQ(seen, (std::vector<std::string>{"Apply complete.", "Apply complete.", "cleared at 3000"}));
}

// A confidence box with its up-down: the up arrow steps from the number typed in the box.
TEST_F(RealInputTest, TheUpArrowStepsFromTheNumberTypedInItsBuddy) {
  auto& box = form->add<TextBox>("txtConfidence");
  box.Move(3240, 120, 600, 315);
  auto& spin = form->add<UpDown>("updConfidence");
  spin.Move(3840, 120, 255, 315);
  spin.setMax(100);
  spin.setBuddyControl(&box);
  spin.setValue(95);
  formsqt::syncWindows();
  auto* edit = widget<QLineEdit>(box);
  ASSERT_NE(edit, nullptr);
  RealInput::click(*edit);
  box.setSelStart(0);  // the box shows "95": the typing replaces it
  box.setSelLength(static_cast<int32_t>(box.Text().size()));
  RealInput::type("10");
  ASSERT_EQ(box.Text(), "10");
  QList<QToolButton*> arrows = formsqt::widgetOf(spin)->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  RealInput::quickClick(*arrows[0]);
  EXPECT_EQ(box.Text(), "11");
  EXPECT_EQ(edit->text(), "11");
  EXPECT_EQ(spin.Value(), 11);
}

// A box holding a secret shows a fixed mask. Its entry selects the whole secret; a
// click into the mask, then typing, replaces the secret, wherever the click fell.
TEST_F(RealInputTest, AClickIntoASecretBoxThenTypingReplacesTheSecret) {
  auto& secret = form->add<TextBox>("txtConnectString");
  secret.Move(3240, 120, 1400, 315);
  secret.setSecret(true);
  secret.setText("DSN=x;PWD=abc");
  secret.GotFocus = [&] {
    secret.setSelStart(0);
    secret.setSelLength(static_cast<int32_t>(secret.Text().size()));
  };
  formsqt::syncWindows();
  auto* mask = widget<QLineEdit>(secret);
  ASSERT_NE(mask, nullptr);
  for (QPoint at : {QPoint(4, 8), QPoint(mask->width() / 2, 8), QPoint(mask->width() - 4, 8)}) {
    SCOPED_TRACE("click at x " + std::to_string(at.x()));
    secret.setText("DSN=x;PWD=abc");
    form->txtName.SetFocus();
    formsqt::syncWindows();
    RealInput::quickClick(*mask, at);
    ASSERT_EQ(form->ActiveControl(), &secret);
    RealInput::type("Z");
    EXPECT_EQ(secret.Text(), "Z");
  }
}

}  // namespace
}  // namespace formsqt::test

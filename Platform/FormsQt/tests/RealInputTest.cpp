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
  void TearDown() override {
    Unload(*dialog);
    Unload(*form);
  }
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
  // Ends a modal window that a fault would leave up (or never bring up), so the test
  // fails instead of hanging.
  void endWithin(forms::Form& modal, int ms) {
    rt::Ref<forms::Form> keep(&modal);
    QTimer::singleShot(ms, qApp, [keep] {
      if (keep->isShown()) keep->Hide();
    });
  }
  formsqt::View view;
  rt::Ref<SampleForm> form = rt::make<SampleForm>();
  rt::Ref<SampleForm> dialog = rt::make<SampleForm>();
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
// click's handler while the modal window's loop already waits, fires when its time has
// passed on the pack's clock, and not before. The program's first modal window comes
// up and takes the click under any window manager or none.
TEST_F(RealInputTest, ATimerStartedByAClickInAModalWindowFiresWhenItsTimeHasPassed) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  auto& status = dialog->add<Label>("lblStatus");
  status.Move(120, 3000, 3000, 255);
  auto& clear = dialog->add<Timer>("tmrClear");
  clear.setEnabled(false);
  clear.setInterval(3000);
  dialog->cmdOK.Click = [&] {
    status.setCaption("Apply complete.");
    clear.setEnabled(true);
  };
  std::vector<std::string> seen;
  clear.TimerEvent = [&] {
    clear.setEnabled(false);
    status.setCaption("");
    seen.push_back("cleared at " + std::to_string(clock->tickMs()));
    dialog->Hide();
  };
  whenWaiting(*clock, [&] {
    ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*dialog))) << "the modal window did not come up";
    RealInput::quickClick(*widget<QPushButton>(dialog->cmdOK));
    seen.push_back(status.Caption());
    clock->advance(2999);
    RealInput::waitUntil([] { return false; }, 50);  // the loop turns; the line stays
    seen.push_back(status.Caption());
    clock->advance(1);  // the loop's wait fires the timer once this step has returned
  });
  endWithin(*dialog, 10000);
  dialog->Show(vbModal);
  EXPECT_EQ(seen, (std::vector<std::string>{"Apply complete.", "Apply complete.", "cleared at 3000"}));
}

// A dialog asked for again and again: each time its modal window comes up and takes
// the click that ends it, under any window manager or none (a window withdrawn while
// the manager still frames it was lost now and then).
TEST_F(RealInputTest, AModalWindowShownAgainAndAgainComesUpEachTimeAndTakesTheClick) {
  constexpr int kTimes = 8;
  int clicks = 0;
  dialog->cmdOK.Click = [&] {
    ++clicks;
    dialog->Hide();
  };
  for (int time = 1; time <= kTimes; ++time) {
    SCOPED_TRACE("showing " + std::to_string(time));
    bool shown = false;
    QTimer::singleShot(0, qApp, [&] {
      shown = RealInput::waitShown(*formsqt::windowOf(*dialog));
      if (shown) RealInput::click(*widget<QPushButton>(dialog->cmdOK));
    });
    endWithin(*dialog, 10000);
    dialog->Show(vbModal);
    ASSERT_TRUE(shown) << "the modal window did not come up";
    ASSERT_EQ(clicks, time);
  }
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

// A press whose handler unloads its form and shows another window where it was:
// the release, and the pointer leaving, still come for the window and the button
// that took the press. They are dropped, and the program goes on.
TEST_F(RealInputTest, ThePressThatUnloadsItsFormLeavesTheReleaseNothingToReach) {
  auto* ok = widget<QPushButton>(form->cmdOK);
  ASSERT_NE(ok, nullptr);
  int clicks = 0, dialogClicks = 0;
  form->cmdOK.MouseDown = [&](int16_t, int16_t, float, float) {
    dialog->Show();
    Unload(*form);
  };
  form->cmdOK.Click = [&] { ++clicks; };
  dialog->cmdOK.Click = [&] { ++dialogClicks; };
  RealInput::moveTo(*ok);
  RealInput::press();
  RealInput::settle();
  EXPECT_FALSE(form->loaded());
  RealInput::release();
  RealInput::settle();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(dialogClicks, 0);
  ASSERT_TRUE(RealInput::waitShown(*formsqt::windowOf(*dialog)));
  RealInput::click(*widget<QPushButton>(dialog->cmdOK));
  EXPECT_EQ(dialogClicks, 1);
}

}  // namespace
}  // namespace formsqt::test

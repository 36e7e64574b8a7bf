// Timers on the virtual clock.
#include "Platform/Forms/Timer.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ModalDriver.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/System/Clock.h"

namespace forms {
namespace {

TEST(TimerTest, FiresOncePerDueIntervalOnlyWhileEnabledAndLoaded) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  auto form = rt::make<Form>();
  Timer& tmr = form->add<Timer>("tmr");
  int ticks = 0;
  tmr.TimerEvent = [&] { ++ticks; };
  tmr.setInterval(1000);
  Load(*form);

  clock->advance(999);
  DoEvents();
  EXPECT_EQ(ticks, 0);
  clock->advance(1);
  DoEvents();
  EXPECT_EQ(ticks, 1);
  clock->advance(5000);  // late: fires once
  DoEvents();
  EXPECT_EQ(ticks, 2);
  tmr.setEnabled(false);
  clock->advance(2000);
  DoEvents();
  EXPECT_EQ(ticks, 2);
  tmr.setEnabled(true);
  Unload(*form);
  clock->advance(2000);
  DoEvents();
  EXPECT_EQ(ticks, 2);
}

TEST(TimerTest, ATimerCanEndAModalWindowUnderTheScript) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  ScriptedUser user;
  auto form = rt::make<Form>();
  Timer& tmr = form->add<Timer>("tmr");
  tmr.setInterval(500);
  tmr.TimerEvent = [&] { form->Hide(); };
  user.inModal([&](Form&) { clock->advance(500); });  // the scripted user waits half a second
  form->Show(vbModal);
  EXPECT_FALSE(form->Visible());
  Unload(*form);
}

TEST(TimerTest, WithoutAScriptAModalWindowWaitsOnTheClockForItsTimers) {
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);
  auto form = rt::make<Form>();
  Timer& tmr = form->add<Timer>("tmr");
  int ticks = 0;
  tmr.setInterval(1000);
  tmr.TimerEvent = [&] {
    if (++ticks == 3) form->Hide();
  };
  form->Show(vbModal);  // the default driver: no person, no script
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(clock->tickMs(), 3000);
  Unload(*form);
}

}  // namespace
}  // namespace forms

// Timers on the virtual clock.
#include "Platform/Forms/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ModalDriver.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Apartment.h"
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

// A timer started while the loop already waits for a later one (by a call queued from
// another thread) fires at its own time, not at the time the wait was bounded by.
TEST(TimerTest, ATimerStartedWhileTheLoopWaitsFiresAtItsOwnTime) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  auto form = rt::make<Form>();
  Timer& slow = form->add<Timer>("tmrSlow");
  slow.setInterval(10000);
  Timer& quick = form->add<Timer>("tmrQuick");
  quick.setEnabled(false);
  quick.setInterval(100);
  std::atomic<int64_t> firedAt{-1};
  quick.TimerEvent = [&] {
    firedAt = clock->tickMs();
    form->Hide();
  };
  slow.TimerEvent = [&] { form->Hide(); };
  auto owner = rt::Apartment::current();
  std::thread other([&] {
    auto waitFor = [](const std::function<bool()>& done) {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitFor([&] { return clock->waiting() > 0; });
    std::atomic<bool> started{false};
    owner->post([&] {
      quick.setEnabled(true);
      started = true;
    });
    waitFor([&] { return started.load(); });
    clock->advance(100);
    waitFor([&] { return firedAt.load() >= 0; });
    clock->advance(10000);  // a loop that missed the quick timer ends with the slow one
  });
  form->Show(vbModal);
  other.join();
  EXPECT_EQ(firedAt.load(), 100);
  Unload(*form);
}

}  // namespace
}  // namespace forms

#include "Platform/Forms/Timer.h"

#include <algorithm>
#include <vector>

#include "Platform/Forms/Form.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"

namespace forms {
namespace {
std::vector<Timer*>& timers() {
  thread_local std::vector<Timer*> list;
  return list;
}
}  // namespace

Timer::Timer() { timers().push_back(this); }

Timer::~Timer() {
  auto& list = timers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Timer::restart() { due_ = sys::clock().tickMs() + interval_; }

void Timer::setInterval(int32_t ms) {
  if (ms < 0) rt::raise(rt::err::InvalidPropertyValue);
  interval_ = ms;
  restart();
}

void Timer::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  restart();
}

// A timer counts only while its host is loaded: a timer on an unloaded form is idle.
bool Timer::running() const {
  if (!Enabled() || interval_ <= 0 || !host()) return false;
  Form* f = form();
  return !f || f->loaded();
}

int Timer::fireDue() {
  std::vector<rt::Ref<Timer>> due;
  int64_t now = sys::clock().tickMs();
  for (Timer* t : timers()) {
    if (t->running() && now >= t->due_) due.emplace_back(t);
  }
  for (auto& t : due) {
    t->due_ = now + t->interval_;
    fire(t->TimerEvent);
  }
  return static_cast<int>(due.size());
}

int64_t Timer::nextDueTick() {
  int64_t next = -1;
  for (Timer* t : timers()) {
    if (t->running() && (next < 0 || t->due_ < next)) next = t->due_;
  }
  return next;
}

int64_t Timer::msUntilNextDue() {
  int64_t next = nextDueTick();
  if (next < 0) return -1;
  int64_t now = sys::clock().tickMs();
  return next > now ? next - now : 0;
}

const MemberTable& Timer::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<Timer> b(t);
    b.readOnly("Name", [](Timer& c) { return c.Name(); });
    b.prop("Tag", [](Timer& c) { return c.Tag(); }, [](Timer& c, const rt::Variant& v) { c.setTag(rt::CStr(v)); });
    b.prop("Enabled", [](Timer& c) { return c.Enabled(); },
           [](Timer& c, const rt::Variant& v) { c.setEnabled(rt::CBool(v)); });
    b.prop("Interval", [](Timer& c) { return c.Interval(); },
           [](Timer& c, const rt::Variant& v) { c.setInterval(rt::CLng(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

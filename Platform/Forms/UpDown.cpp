#include "Platform/Forms/UpDown.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {

void UpDown::setValue(int32_t value) {
  if (value < low() || value > high()) rt::raise(rt::err::InvalidPropertyValue);
  if (value == value_) return;
  value_ = value;
  notifyChanged(*this);
  if (buddy_ && syncBuddy_) rt::setProperty(buddy_.get(), buddyProperty_, rt::Variant(std::to_string(value_)));
  fire(Change);
}

void UpDown::setIncrement(int32_t n) {
  if (n < 0) rt::raise(rt::err::InvalidPropertyValue);
  increment_ = n;
}

void UpDown::userStep(int32_t direction) {
  // Up moves towards Max, whatever the order of Min and Max.
  int32_t toMax = max_ >= min_ ? 1 : -1;
  int64_t next = int64_t{value_} + int64_t{direction} * toMax * increment_;
  if (next > high()) next = wrap_ ? low() : high();
  if (next < low()) next = wrap_ ? high() : low();
  fire(direction > 0 ? UpClick : DownClick);
  setValue(static_cast<int32_t>(next));
}

void UpDown::keyDownDefault(int16_t keyCode, int16_t) {
  if (keyCode == key::Up) userStep(1);
  if (keyCode == key::Down) userStep(-1);
}

const MemberTable& UpDown::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<UpDown> b(t);
    addWindowMembers(b);
    b.defaultProp("Value", [](UpDown& c) { return c.Value(); },
                  [](UpDown& c, const rt::Variant& v) { c.setValue(rt::CLng(v)); });
    b.prop("Min", [](UpDown& c) { return c.Min(); }, [](UpDown& c, const rt::Variant& v) { c.setMin(rt::CLng(v)); });
    b.prop("Max", [](UpDown& c) { return c.Max(); }, [](UpDown& c, const rt::Variant& v) { c.setMax(rt::CLng(v)); });
    b.prop("Increment", [](UpDown& c) { return c.Increment(); },
           [](UpDown& c, const rt::Variant& v) { c.setIncrement(rt::CLng(v)); });
    b.prop("Wrap", [](UpDown& c) { return c.Wrap(); }, [](UpDown& c, const rt::Variant& v) { c.setWrap(rt::CBool(v)); });
    b.prop("BuddyProperty", [](UpDown& c) { return c.BuddyProperty(); },
           [](UpDown& c, const rt::Variant& v) { c.setBuddyProperty(rt::CStr(v)); });
    b.prop("SyncBuddy", [](UpDown& c) { return c.SyncBuddy(); },
           [](UpDown& c, const rt::Variant& v) { c.setSyncBuddy(rt::CBool(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

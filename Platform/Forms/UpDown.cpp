#include "Platform/Forms/UpDown.h"

#include <algorithm>
#include <optional>

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Convert.h"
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

namespace {
// A whole number as a person types it into a buddy box (blanks around it, a sign);
// nothing for any other text.
std::optional<int64_t> typedNumber(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  std::string t = text.substr(b, e - b + 1);
  size_t at = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (at == t.size() || t.size() - at > 12) return std::nullopt;
  int64_t n = 0;
  for (size_t i = at; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    n = n * 10 + (t[i] - '0');
  }
  return t[0] == '-' ? -n : n;
}
}  // namespace

// A buddy the arrows write to is also what they step from: a number the person typed
// there becomes the position (within Min..Max) before the step.
void UpDown::takeBuddyNumber() {
  if (!buddy_ || !syncBuddy_) return;
  std::optional<int64_t> typed = typedNumber(rt::CStr(rt::getProperty(buddy_.get(), buddyProperty_)));
  if (!typed) return;
  value_ = static_cast<int32_t>(std::clamp<int64_t>(*typed, low(), high()));
}

void UpDown::userStep(int32_t direction) {
  takeBuddyNumber();
  // Up moves towards Max, whatever the order of Min and Max.
  int32_t toMax = max_ >= min_ ? 1 : -1;
  int64_t next = int64_t{value_} + int64_t{direction} * toMax * increment_;
  if (next > high()) next = wrap_ ? low() : high();
  if (next < low()) next = wrap_ ? high() : low();
  fire(direction > 0 ? UpClick : DownClick);
  setValue(static_cast<int32_t>(next));
  // A typed number outside the range (or the same position) still shows the position.
  if (buddy_ && syncBuddy_ && rt::CStr(rt::getProperty(buddy_.get(), buddyProperty_)) != std::to_string(value_)) {
    rt::setProperty(buddy_.get(), buddyProperty_, rt::Variant(std::to_string(value_)));
  }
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

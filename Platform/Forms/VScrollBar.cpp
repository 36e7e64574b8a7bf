#include "Platform/Forms/VScrollBar.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Error.h"

namespace forms {

void VScrollBar::setValue(int32_t value) {
  if (value < low() || value > high()) rt::raise(rt::err::InvalidPropertyValue);
  if (value == value_) return;
  value_ = value;
  notifyChanged(*this);
  fire(Change);
}

void VScrollBar::setMin(int32_t min) {
  min_ = min;
  if (clamp(value_) != value_) setValue(clamp(value_));
}

void VScrollBar::setMax(int32_t max) {
  max_ = max;
  if (clamp(value_) != value_) setValue(clamp(value_));
}

void VScrollBar::setSmallChange(int32_t n) {
  if (n < 0) rt::raise(rt::err::InvalidPropertyValue);
  smallChange_ = n;
}

void VScrollBar::setLargeChange(int32_t n) {
  if (n < 0) rt::raise(rt::err::InvalidPropertyValue);
  largeChange_ = n;
}

// Steps move towards Max whatever the order of Min and Max.
void VScrollBar::stepBy(int32_t delta) { setValue(clamp(value_ + (max_ >= min_ ? delta : -delta))); }

void VScrollBar::userLine(int32_t direction) { stepBy(direction * smallChange_); }

void VScrollBar::userPage(int32_t direction) { stepBy(direction * largeChange_); }

void VScrollBar::userDrag(int32_t value) {
  int32_t v = clamp(value);
  if (v != value_) fire(Scroll);
  setValue(v);
}

void VScrollBar::keyDownDefault(int16_t keyCode, int16_t) {
  switch (keyCode) {
    case key::Down:
      return userLine(1);
    case key::Up:
      return userLine(-1);
    case key::PageDown:
      return userPage(1);
    case key::PageUp:
      return userPage(-1);
    default:
      return;
  }
}

const MemberTable& VScrollBar::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<VScrollBar> b(t);
    addWindowMembers(b);
    b.defaultProp("Value", [](VScrollBar& c) { return c.Value(); },
                  [](VScrollBar& c, const rt::Variant& v) { c.setValue(rt::CLng(v)); });
    b.prop("Min", [](VScrollBar& c) { return c.Min(); }, [](VScrollBar& c, const rt::Variant& v) { c.setMin(rt::CLng(v)); });
    b.prop("Max", [](VScrollBar& c) { return c.Max(); }, [](VScrollBar& c, const rt::Variant& v) { c.setMax(rt::CLng(v)); });
    b.prop("SmallChange", [](VScrollBar& c) { return c.SmallChange(); },
           [](VScrollBar& c, const rt::Variant& v) { c.setSmallChange(rt::CLng(v)); });
    b.prop("LargeChange", [](VScrollBar& c) { return c.LargeChange(); },
           [](VScrollBar& c, const rt::Variant& v) { c.setLargeChange(rt::CLng(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

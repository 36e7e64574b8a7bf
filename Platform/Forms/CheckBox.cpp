/*
 * Funnels a person's click, the space bar and assignments through the member table into setValue,
 * the one place that stores a new state, tells the view and raises Click.
 */
#include "Platform/Forms/CheckBox.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Error.h"

namespace forms {

void CheckBox::setValue(int16_t value) {
  if (value < 0 || value > 2) rt::raise(rt::err::InvalidPropertyValue);
  // Assigning the current state ends here, so a Click handler that sets Value to what it already
  // is does not raise Click again.
  if (value == value_) return;
  value_ = value;
  notifyChanged(*this);
  // Raised last, so a handler that reads Value sees the new state.
  fire(Click);
}

void CheckBox::toggle() { setValue(value_ == checkValue::Unchecked ? checkValue::Checked : checkValue::Unchecked); }

void CheckBox::userClickAction() { toggle(); }

void CheckBox::keyPressDefault(int16_t keyAscii) {
  if (keyAscii == key::Space) toggle();
}

const MemberTable& CheckBox::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<CheckBox> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Value", [](CheckBox& c) { return c.Value(); },
                  [](CheckBox& c, const rt::Variant& v) { c.setValue(rt::CInt(v)); });
    b.prop("Caption", [](CheckBox& c) { return c.Caption(); },
           [](CheckBox& c, const rt::Variant& v) { c.setCaption(rt::CStr(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

/*
 * Keeps option buttons exclusive within their container. Clicks, focus and late-bound writes of
 * Value all go through setValue, which clears the siblings before turning this button on.
 */
#include "Platform/Forms/OptionButton.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/ControlHost.h"

namespace forms {

void OptionButton::setValue(bool on) {
  if (!on) {
    value_ = false;
    return;
  }
  if (host()) {
    for (const auto& c : host()->controls()) {
      auto* other = dynamic_cast<OptionButton*>(c.get());
      // Writes the field directly: calling setValue(false) would do no more, and the buttons
      // turned off raise no Click.
      if (other && other != this && other->Container() == Container()) other->value_ = false;
    }
  }
  bool was = value_;
  value_ = true;
  notifyChanged(*this);
  // Raised last, so a handler sees the group settled, and skipped when the button was already on.
  if (!was) fire(Click);
}

void OptionButton::userClickAction() { setValue(true); }

// An option button that receives the focus is turned on, as arrow keys and tabbing do.
void OptionButton::focusGained() { setValue(true); }

const MemberTable& OptionButton::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<OptionButton> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Value", [](OptionButton& c) { return c.Value(); },
                  [](OptionButton& c, const rt::Variant& v) { c.setValue(rt::CBool(v)); });
    b.prop("Caption", [](OptionButton& c) { return c.Caption(); },
           [](OptionButton& c, const rt::Variant& v) { c.setCaption(rt::CStr(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

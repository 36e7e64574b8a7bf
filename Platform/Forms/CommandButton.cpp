/*
 * Turns Enter, Space and an assigned True into Click, all through setValue. The button stores no
 * pressed state, so nothing has to be reset after the handlers have run.
 */
#include "Platform/Forms/CommandButton.h"

#include "Platform/Forms/Keys.h"

namespace forms {

// False is accepted and does nothing. There is no old value to compare with, so setting True twice
// clicks twice.
void CommandButton::setValue(bool press) {
  if (press) fire(Click);
}

void CommandButton::keyDownDefault(int16_t keyCode, int16_t) {
  // A button with the focus acts on Enter itself, whatever the form's default button.
  if (keyCode == key::Return) setValue(true);
}

void CommandButton::keyPressDefault(int16_t keyAscii) {
  // Space is taken here and Enter in keyDownDefault; a key tested in both handlers could click
  // twice for one press.
  if (keyAscii == key::Space) setValue(true);
}

const MemberTable& CommandButton::members() const {
  // Built on the first call and shared by all buttons, which is why each accessor gets its button
  // as a parameter.
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<CommandButton> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Value", [](CommandButton& c) { return c.Value(); },
                  [](CommandButton& c, const rt::Variant& v) { c.setValue(rt::CBool(v)); });
    b.prop("Caption", [](CommandButton& c) { return c.Caption(); },
           [](CommandButton& c, const rt::Variant& v) { c.setCaption(rt::CStr(v)); });
    b.prop("Default", [](CommandButton& c) { return c.Default(); },
           [](CommandButton& c, const rt::Variant& v) { c.setDefault(rt::CBool(v)); });
    b.prop("Cancel", [](CommandButton& c) { return c.Cancel(); },
           [](CommandButton& c, const rt::Variant& v) { c.setCancel(rt::CBool(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

/*
 * Keeps a list selection and, in the editable styles, an edit buffer beside it. Choosing an item
 * copies its text into the buffer and raises Click; a person's edit drops the selection and raises
 * Change. A key that does not open the list is tried first as a step through the items, then as an
 * editing key of the buffer, and last as a plain caret or delete key.
 */
#include "Platform/Forms/ComboBox.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ListMembers.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/Error.h"

namespace forms {

ComboBox::ComboBox() {
  setBackColor(color::WindowBackground);
  setForeColor(color::WindowText);
}

void ComboBox::setStyle(int16_t style) {
  if (style < 0 || style > 2) rt::raise(rt::err::InvalidPropertyValue);
  style_ = style;
}

std::string ComboBox::Text() const {
  if (editable()) return edit_.text();
  return ListIndex() >= 0 ? items_.text(ListIndex()) : std::string();
}

void ComboBox::edited(bool changed) {
  notifyChanged(*this);
  if (changed) fire(Change);
}

void ComboBox::setText(const std::string& text) {
  if (editable()) return edited(edit_.setText(text));
  int32_t i = items_.findExact(text);
  if (i < 0) rt::raise(kPropertyReadOnly, "", "'Text' property is read-only");
  // Naming the item that is already selected changes nothing and raises no Click.
  setListIndex(i);
}

void ComboBox::Clear() {
  items_.clear();
  if (editable()) edited(edit_.setText(""));
}

void ComboBox::setListIndex(int32_t index) {
  if (index < -1 || index >= items_.count()) rt::raise(rt::err::InvalidPropertyValue);
  if (index == ListIndex()) return;
  items_.setSelected(index);
  // Fills the buffer directly instead of through setText, so choosing an item raises Click without
  // a Change.
  if (editable()) edit_.setText(index >= 0 ? items_.text(index) : std::string());
  notifyChanged(*this);
  fire(Click);
}

// DropDown is raised for every pick, Click only when the pick differs from the current item,
// because setListIndex returns early on an equal index.
void ComboBox::userSelect(int32_t index) {
  if (canReceiveFocus() && !hasFocus()) SetFocus();
  fire(DropDown);
  setListIndex(index);
}

bool ComboBox::opensList(int16_t keyCode, int16_t shiftState) const {
  if (style_ == comboStyle::SimpleCombo) return false;
  return (keyCode == key::F4 && !(shiftState & shift::Alt)) || (keyCode == key::Down && (shiftState & shift::Alt));
}

void ComboBox::keyDownDefault(int16_t keyCode, int16_t shiftState) {
  if (opensList(keyCode, shiftState)) return;  // the view shows the list; a choice comes as userSelect
  // Stepping does not wrap: with 3 items, Down at index 2 and Up at index 0 fall through to the
  // code below. With nothing selected (-1), Down picks item 0.
  if (keyCode == key::Down && ListIndex() + 1 < items_.count()) return setListIndex(ListIndex() + 1);
  if (keyCode == key::Up && ListIndex() > 0) return setListIndex(ListIndex() - 1);
  if (!editable()) return;
  // A result that holds false still means the key was handled, only without changing the text; an
  // empty result lets the key go on to the switch.
  if (auto changed = edit_.editKeyDown(keyCode, shiftState, editRules())) return typed(*changed);
  if (locked_) return;
  bool extend = shiftState & shift::Shift;
  switch (keyCode) {
    case key::Home:
      return edit_.home(extend);
    case key::End:
      return edit_.end(extend);
    case key::Left:
      return edit_.left(extend);
    case key::Right:
      return edit_.right(extend);
    case key::Delete:
      return edited(edit_.deleteForward());
    default:
      return;
  }
}

void ComboBox::typed(bool changed) {
  // Text a person edits is no longer the chosen item's.
  if (changed) items_.setSelected(-1);
  edited(changed);
}

void ComboBox::keyPressDefault(int16_t keyAscii) {
  if (editable()) {
    if (auto changed = edit_.editKeyPress(keyAscii, editRules())) return typed(*changed);
  }
  if (locked_) return;
  if (!editable()) {
    // A drop-down list selects the first item that begins with the typed character.
    if (keyAscii >= 32) {
      int32_t i = items_.findPrefix(charText(keyAscii));
      if (i >= 0) setListIndex(i);
    }
    return;
  }
  bool changed = false;
  if (keyAscii == key::Back) {
    changed = edit_.backspace();
  } else if (keyAscii >= 32) {
    changed = edit_.typeChar(charText(keyAscii), 0);
  }
  // Also reached with false, as for a control character other than Back: the view is notified, but
  // the selection stays and no Change is raised.
  typed(changed);
}

const MemberTable& ComboBox::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<ComboBox> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Text", [](ComboBox& c) { return c.Text(); },
                  [](ComboBox& c, const rt::Variant& v) { c.setText(rt::CStr(v)); });
    b.readOnly("Style", [](ComboBox& c) { return c.Style(); });
    b.prop("Locked", [](ComboBox& c) { return c.Locked(); },
           [](ComboBox& c, const rt::Variant& v) { c.setLocked(rt::CBool(v)); });
    addListMembers(b);
    return t;
  }();
  return table;
}

}  // namespace forms

#include "Platform/Forms/ListBox.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Error.h"

namespace forms {

ListBox::ListBox() {
  setBackColor(color::WindowBackground);
  setForeColor(color::WindowText);
}

void ListBox::Clear() {
  items_.clear();
  topIndex_ = 0;
}

void ListBox::setListIndex(int32_t index) {
  if (index < -1 || index >= items_.count()) rt::raise(rt::err::InvalidPropertyValue);
  if (index == ListIndex()) return;
  items_.setSelected(index);
  notifyChanged(*this);
  fire(Click);
}

bool ListBox::Selected(int32_t index) const {
  items_.text(index);  // 381 outside the list
  return index == ListIndex();
}

void ListBox::setSelected(int32_t index, bool on) {
  items_.text(index);
  if (on) {
    setListIndex(index);
  } else if (index == ListIndex()) {
    setListIndex(-1);
  }
}

void ListBox::setTopIndex(int32_t index) {
  if (index < 0 || (index >= items_.count() && index != 0)) rt::raise(rt::err::InvalidPropertyValue);
  topIndex_ = index;
}

void ListBox::userSelect(int32_t index) {
  if (canReceiveFocus() && !hasFocus()) SetFocus();
  setListIndex(index);
}

void ListBox::keyDownDefault(int16_t keyCode, int16_t) {
  if (keyCode == key::Down && ListIndex() + 1 < items_.count()) setListIndex(ListIndex() + 1);
  if (keyCode == key::Up && ListIndex() > 0) setListIndex(ListIndex() - 1);
  if (keyCode == key::Home && items_.count() > 0) setListIndex(0);
  if (keyCode == key::End && items_.count() > 0) setListIndex(items_.count() - 1);
}

const MemberTable& ListBox::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<ListBox> b(t);
    addListBoxMembers(b);
    return t;
  }();
  return table;
}

}  // namespace forms

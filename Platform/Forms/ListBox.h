// A list box, sorted or in the order added. A change of ListIndex, by code or by a
// person, raises Click.
#pragma once

#include <functional>
#include <string>

#include "Platform/Forms/Control.h"
#include "Platform/Forms/ListItems.h"

namespace forms {

class ListBox : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  ListBox();
  std::string typeName() const override { return "ListBox"; }
  bool canHaveFocus() const override { return true; }

  bool Sorted() const { return sorted_; }
  void setSorted(bool on) { sorted_ = on; }
  void AddItem(const std::string& item, int32_t index = -1) { items_.add(item, index, sorted_); }
  void RemoveItem(int32_t index) { items_.remove(index); }
  void Clear();
  int32_t ListCount() const { return items_.count(); }
  const std::string& List(int32_t index) const { return items_.text(index); }
  void setList(int32_t index, std::string text) { items_.setText(index, std::move(text)); }
  int32_t ItemData(int32_t index) const { return items_.itemData(index); }
  void setItemData(int32_t index, int32_t data) { items_.setItemData(index, data); }
  int32_t NewIndex() const { return items_.newIndex(); }
  int32_t ListIndex() const { return items_.selected(); }
  // -1 clears the selection; outside -1..ListCount-1 raises 380.
  void setListIndex(int32_t index);
  // The selected item's text ("" when none).
  std::string Text() const { return ListIndex() >= 0 ? items_.text(ListIndex()) : std::string(); }
  bool Selected(int32_t index) const;
  void setSelected(int32_t index, bool on);
  int32_t TopIndex() const { return topIndex_; }
  void setTopIndex(int32_t index);
  int32_t findExact(const std::string& text, int32_t after = -1) const { return items_.findExact(text, after); }

  void userSelect(int32_t index);
  void keyDownDefault(int16_t keyCode, int16_t shiftState) override;

 protected:
  const MemberTable& members() const override;
  // The list box's members, for the kinds built on it.
  template <class T>
  static void addListBoxMembers(MemberBuilder<T>& b);

 private:
  ListItems items_;
  bool sorted_ = false;
  int32_t topIndex_ = 0;
};

}  // namespace forms

#include "Platform/Forms/ListMembers.h"

namespace forms {

template <class T>
void ListBox::addListBoxMembers(MemberBuilder<T>& b) {
  addWindowMembers(b);
  addFontMembers(b);
  addColorMembers(b);
  b.defaultProp("Text", [](ListBox& c) { return c.Text(); },
                [](ListBox& c, const rt::Variant& v) {
                  int32_t i = c.findExact(rt::CStr(v));
                  if (i >= 0) c.setListIndex(i);
                });
  addListMembers(b);
  b.prop("TopIndex", [](ListBox& c) { return c.TopIndex(); },
         [](ListBox& c, const rt::Variant& v) { c.setTopIndex(rt::CLng(v)); });
  b.indexed(
      "Selected", [](ListBox& c, const Args& a) { return c.Selected(rt::CLng(rt::arg(a, 0))); },
      [](ListBox& c, const Args& a, const rt::Variant& v) { c.setSelected(rt::CLng(rt::arg(a, 0)), rt::CBool(v)); });
}

}  // namespace forms

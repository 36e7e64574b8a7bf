// A combo box: a drop-down combo (style 0, editable), a simple combo (1, editable)
// or a drop-down list (2, only its items). A change of ListIndex, by code or by a
// person, raises Click; an edit of an editable combo's text raises Change.
#pragma once

#include <functional>
#include <string>

#include "Platform/Forms/Control.h"
#include "Platform/Forms/EditText.h"
#include "Platform/Forms/ListItems.h"

namespace forms {

namespace comboStyle {
inline constexpr int16_t DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2;
}  // namespace comboStyle

// The runtime's error for setting a read-only property (the text of a drop-down
// list that names no item).
inline constexpr int32_t kPropertyReadOnly = 383;

class ComboBox : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  ComboBox();
  std::string typeName() const override { return "ComboBox"; }
  bool canHaveFocus() const override { return true; }

  int16_t Style() const { return style_; }
  void setStyle(int16_t style);
  bool Sorted() const { return sorted_; }
  void setSorted(bool on) { sorted_ = on; }
  bool Locked() const { return locked_; }
  void setLocked(bool on) { locked_ = on; }
  bool editable() const { return style_ != comboStyle::DropDownList; }

  // The edit text, or for a drop-down list the selected item's text ("" when none).
  std::string Text() const;
  // Editable: sets the edit text (Change). List: selects the item with that text,
  // compared without regard to case (Click); 383 when there is none.
  void setText(const std::string& text);
  int32_t SelStart() const { return edit_.selStart(); }
  void setSelStart(int32_t s) { edit_.setSelStart(s); }
  int32_t SelLength() const { return edit_.selLength(); }
  void setSelLength(int32_t n) { edit_.setSelLength(n); }

  // ---- The list ----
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
  // The list's exact-match search: the first item equal to the text without regard to
  // case, after `after`; -1 when none.
  int32_t findExact(const std::string& text, int32_t after = -1) const { return items_.findExact(text, after); }

  // A person picks an item from the drop-down.
  void userSelect(int32_t index);
  // F4 and Alt+Down open a drop-down style's list (they step through no item).
  bool opensList(int16_t keyCode, int16_t shiftState) const;
  void keyDownDefault(int16_t keyCode, int16_t shiftState) override;
  void keyPressDefault(int16_t keyAscii) override;

  Event<void()> Change, DropDown;

 protected:
  const MemberTable& members() const override;

 private:
  void edited(bool changed);
  // A person's edit of the text (typed, pasted, cut, undone).
  void typed(bool changed);
  EditRules editRules() const { return EditRules{0, locked_, false, false}; }

  ListItems items_;
  EditText edit_;
  int16_t style_ = comboStyle::DropDownCombo;
  bool sorted_ = false;
  bool locked_ = false;
};

}  // namespace forms

// A check box with three states: 0 unchecked, 1 checked, 2 grayed. A change of
// Value, by code or by a click, raises Click.
#pragma once

#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

namespace checkValue {
inline constexpr int16_t Unchecked = 0, Checked = 1, Grayed = 2;
}  // namespace checkValue

class CheckBox : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  std::string typeName() const override { return "CheckBox"; }
  bool canHaveFocus() const override { return true; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  int16_t Value() const { return value_; }
  // Raises 380 outside 0..2.
  void setValue(int16_t value);

  // A click checks an unchecked box and clears a checked or grayed one.
  void userClickAction() override;
  void keyPressDefault(int16_t keyAscii) override;

 protected:
  const MemberTable& members() const override;

 private:
  void toggle();

  std::string caption_;
  int16_t value_ = checkValue::Unchecked;
};

}  // namespace forms

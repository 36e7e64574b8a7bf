// An up-down control: steps Value by Increment between Min and Max (wrapping round
// when Wrap is on) and, with SyncBuddy, writes the value into its buddy control's
// property (Text by default) and steps from the number typed there. Change runs for
// every actual change of Value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class UpDown : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  std::string typeName() const override { return "UpDown"; }
  bool canHaveFocus() const override { return true; }

  int32_t Value() const { return value_; }
  // Outside Min..Max raises 380.
  void setValue(int32_t value);
  int32_t Min() const { return min_; }
  void setMin(int32_t min) { min_ = min; }
  int32_t Max() const { return max_; }
  void setMax(int32_t max) { max_ = max; }
  int32_t Increment() const { return increment_; }
  void setIncrement(int32_t n);
  bool Wrap() const { return wrap_; }
  void setWrap(bool on) { wrap_ = on; }
  Control* BuddyControl() const { return buddy_.get(); }
  void setBuddyControl(Control* buddy) { buddy_ = rt::Ref<Control>(buddy); }
  const std::string& BuddyProperty() const { return buddyProperty_; }
  void setBuddyProperty(std::string name) { buddyProperty_ = std::move(name); }
  bool SyncBuddy() const { return syncBuddy_; }
  void setSyncBuddy(bool on) { syncBuddy_ = on; }

  // The arrows a person clicks (direction 1 up, -1 down): the step starts from the
  // whole number typed in the buddy (when it holds one), kept within Min..Max.
  void userStep(int32_t direction);
  void keyDownDefault(int16_t keyCode, int16_t shiftState) override;

  Event<void()> Change, UpClick, DownClick;

 protected:
  const MemberTable& members() const override;

 private:
  int32_t low() const { return min_ < max_ ? min_ : max_; }
  int32_t high() const { return min_ < max_ ? max_ : min_; }
  void takeBuddyNumber();

  int32_t value_ = 0;
  int32_t min_ = 0;
  int32_t max_ = 10;
  int32_t increment_ = 1;
  bool wrap_ = false;
  rt::Ref<Control> buddy_;
  std::string buddyProperty_ = "Text";
  bool syncBuddy_ = true;
};

}  // namespace forms

// An option button: among the option buttons of one container (or of the form) at
// most one is on. Turning one on, by code or by a click, turns the others off and
// raises its Click.
#pragma once

#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class OptionButton : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  std::string typeName() const override { return "OptionButton"; }
  bool canHaveFocus() const override { return true; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  bool Value() const { return value_; }
  void setValue(bool on);

  void userClickAction() override;

 protected:
  const MemberTable& members() const override;
  void focusGained() override;

 private:
  std::string caption_;
  bool value_ = false;
};

}  // namespace forms

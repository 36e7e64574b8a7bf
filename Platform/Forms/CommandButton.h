// A command button. Value = True (by code or by a person) runs Click; the default
// button answers Enter and the cancel button Esc anywhere on the form.
#pragma once

#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class CommandButton : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  std::string typeName() const override { return "CommandButton"; }
  bool canHaveFocus() const override { return true; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  bool Default() const { return default_; }
  void setDefault(bool on) { default_ = on; }
  bool Cancel() const { return cancel_; }
  void setCancel(bool on) { cancel_ = on; }
  // Setting True clicks the button; it reads False again afterwards.
  bool Value() const { return false; }
  void setValue(bool press);

  void keyDownDefault(int16_t keyCode, int16_t shiftState) override;
  void keyPressDefault(int16_t keyAscii) override;

 protected:
  const MemberTable& members() const override;

 private:
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace forms

// A picture box: shows a picture, contains other controls, takes the focus, and
// raises Paint and Resize.
#pragma once

#include <functional>
#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class PictureBox : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  std::string typeName() const override { return "PictureBox"; }
  bool canHaveFocus() const override { return true; }
  bool isContainer() const override { return true; }

  // Any picture object, or null.
  const rt::Ref<rt::Object>& Picture() const { return picture_; }
  void setPicture(rt::Ref<rt::Object> picture);
  bool AutoRedraw() const { return autoRedraw_; }
  void setAutoRedraw(bool on) { autoRedraw_ = on; }
  void Refresh() override;

  Event<void()> Paint, Resize, Change;

 protected:
  const MemberTable& members() const override;
  void resized() override { fire(Resize); }

 private:
  rt::Ref<rt::Object> picture_;
  bool autoRedraw_ = false;
};

}  // namespace forms

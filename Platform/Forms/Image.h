// An image control: a picture without focus or font; it answers clicks.
#pragma once

#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class Image : public Control {
 public:
  static constexpr bool kTakesFocus = false;
  std::string typeName() const override { return "Image"; }

  const rt::Ref<rt::Object>& Picture() const { return picture_; }
  void setPicture(rt::Ref<rt::Object> picture) { picture_ = std::move(picture); }
  bool Stretch() const { return stretch_; }
  void setStretch(bool on) { stretch_ = on; }

 protected:
  const MemberTable& members() const override;

 private:
  rt::Ref<rt::Object> picture_;
  bool stretch_ = false;
};

}  // namespace forms

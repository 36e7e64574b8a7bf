// A frame: a captioned container that takes no focus.
#pragma once

#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class Frame : public Control {
 public:
  static constexpr bool kTakesFocus = false;
  std::string typeName() const override { return "Frame"; }
  bool isContainer() const override { return true; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }

 protected:
  const MemberTable& members() const override;

 private:
  std::string caption_;
};

}  // namespace forms

// A line drawn on a form or container: no focus, no font, no events.
#pragma once

#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class Line : public Control {
 public:
  static constexpr bool kTakesFocus = false;
  std::string typeName() const override { return "Line"; }

  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  OleColor BorderColor = color::WindowText;
  int16_t BorderWidth = 1;

 protected:
  const MemberTable& members() const override;
};

}  // namespace forms

// A label: a caption that takes no focus. Change runs when the caption changes.
#pragma once

#include <functional>
#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class Label : public Control {
 public:
  static constexpr bool kTakesFocus = false;
  std::string typeName() const override { return "Label"; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);
  // 0 left, 1 right, 2 centred.
  int16_t Alignment() const { return alignment_; }
  void setAlignment(int16_t a);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool on) { autoSize_ = on; }
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool on) { wordWrap_ = on; }

  Event<void()> Change;

 protected:
  const MemberTable& members() const override;

 private:
  std::string caption_;
  int16_t alignment_ = 0;
  bool autoSize_ = false;
  bool wordWrap_ = false;
};

}  // namespace forms

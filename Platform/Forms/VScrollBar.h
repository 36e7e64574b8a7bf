// A vertical scroll bar. Every actual change of Value, by code or by a person, raises
// Change; a value outside Min..Max raises 380; lowering Max (or raising Min) past the
// value brings the value along, which is such a change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Forms/Control.h"

namespace forms {

class VScrollBar : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  std::string typeName() const override { return "VScrollBar"; }
  bool canHaveFocus() const override { return true; }

  int32_t Value() const { return value_; }
  void setValue(int32_t value);
  int32_t Min() const { return min_; }
  void setMin(int32_t min);
  int32_t Max() const { return max_; }
  void setMax(int32_t max);
  int32_t SmallChange() const { return smallChange_; }
  void setSmallChange(int32_t n);
  int32_t LargeChange() const { return largeChange_; }
  void setLargeChange(int32_t n);

  // What a person does: the arrows, the page areas, dragging the thumb (Scroll while
  // it moves, then Change).
  void userLine(int32_t direction);
  void userPage(int32_t direction);
  void userDrag(int32_t value);
  void keyDownDefault(int16_t keyCode, int16_t shiftState) override;

  Event<void()> Change, Scroll;

 protected:
  const MemberTable& members() const override;

 private:
  int32_t low() const { return min_ < max_ ? min_ : max_; }
  int32_t high() const { return min_ < max_ ? max_ : min_; }
  int32_t clamp(int32_t v) const { return v < low() ? low() : v > high() ? high() : v; }
  void stepBy(int32_t delta);

  int32_t value_ = 0;
  int32_t min_ = 0;
  int32_t max_ = 32767;
  int32_t smallChange_ = 1;
  int32_t largeChange_ = 1;
};

}  // namespace forms

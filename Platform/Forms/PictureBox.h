// A picture box: shows a picture, contains other controls, takes the focus, and
// raises Paint and Resize.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Forms/Control.h"

namespace forms {

class PictureBox : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  std::string typeName() const override { return "PictureBox"; }
  bool canHaveFocus() const override { return true; }
  bool isContainer() const override { return true; }

  // What code paints on the box (lines and text, in twips of the box), kept so that a
  // view draws it; Cls clears it. Print writes at CurrentX, CurrentY and moves
  // CurrentY down one line of the box's font.
  struct Drawing {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a line's ends; a text's place in x1, y1
    OleColor color = 0;
    std::string text;  // empty for a line
    bool operator==(const Drawing&) const = default;
  };
  const std::vector<Drawing>& drawings() const { return drawings_; }
  void Cls();
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OleColor color);
  void Print(const std::string& text);
  int32_t CurrentX() const { return currentX_; }
  int32_t CurrentY() const { return currentY_; }
  void setCurrentX(int32_t x) { currentX_ = x; }
  void setCurrentY(int32_t y) { currentY_ = y; }
  // The height of a line of text in the box's font, in twips.
  int32_t TextHeight() const;

  // Any picture object, or null.
  const rt::Ref<rt::Object>& Picture() const { return picture_; }
  void setPicture(rt::Ref<rt::Object> picture);
  // 1 (the default) draws the box's sunken border, 0 none: a box that shows an icon
  // alone, which then shows nothing while it has no picture. Other values raise 380.
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t style);
  bool AutoRedraw() const { return autoRedraw_; }
  void setAutoRedraw(bool on) { autoRedraw_ = on; }
  void Refresh() override;

  Event<void()> Paint, Resize, Change;

 protected:
  const MemberTable& members() const override;
  void resized() override { fire(Resize); }

 private:
  std::vector<Drawing> drawings_;
  int32_t currentX_ = 0, currentY_ = 0;
  rt::Ref<rt::Object> picture_;
  bool autoRedraw_ = false;
  int16_t borderStyle_ = 1;
};

}  // namespace forms

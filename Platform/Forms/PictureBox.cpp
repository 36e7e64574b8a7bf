/*
 * Records what code draws on a picture box as a list of drawings, and tells the view after each
 * change to it. Line and Print share the current position: Line leaves it at its end point, and
 * Print starts there and moves to the next line. Setting a picture raises events but leaves the
 * drawings alone.
 */
#include "Platform/Forms/PictureBox.h"

#include <cmath>

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"

namespace forms {

void PictureBox::Cls() {
  drawings_.clear();
  currentX_ = currentY_ = 0;
  notifyChanged(*this);
}

void PictureBox::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, OleColor color) {
  // The empty text marks the entry as a line.
  drawings_.push_back(Drawing{x1, y1, x2, y2, color, {}});
  currentX_ = x2;
  currentY_ = y2;
  notifyChanged(*this);
}

void PictureBox::Print(const std::string& text) {
  // Takes the position and ForeColor of this moment, so later changes to either leave text already
  // printed as it was.
  drawings_.push_back(Drawing{currentX_, currentY_, currentX_, currentY_, ForeColor(), text});
  currentX_ = 0;
  currentY_ += TextHeight();
  notifyChanged(*this);
}

// A line of the interface font: its size in points as twips, with the leading the
// design face has (8.25 points give 195 twips).
int32_t PictureBox::TextHeight() const {
  // For 8.25 points: 8.25 * 20 = 165 twips, times 1.18 = 194.7, rounded to 195.
  return static_cast<int32_t>(std::lround(font().Size * 20 * 1.18));
}

void PictureBox::setPicture(rt::Ref<rt::Object> picture) {
  picture_ = std::move(picture);
  // The new picture is already in place when Change runs, and Paint follows only if the box is
  // shown.
  fire(Change);
  Refresh();
}

void PictureBox::Refresh() {
  if (isShown()) fire(Paint);
}

void PictureBox::setBorderStyle(int16_t style) {
  // Checked before the assignment, so a refused value leaves the old border and notifies nobody.
  if (style != 0 && style != 1) rt::raise(rt::err::InvalidPropertyValue);
  borderStyle_ = style;
  notifyChanged(*this);
}

const MemberTable& PictureBox::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<PictureBox> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Picture", [](PictureBox& c) { return rt::Variant(c.Picture()); },
                  [](PictureBox& c, const rt::Variant& v) {
                    // A value that is not an object clears the picture instead of raising an
                    // error.
                    c.setPicture(v.isObject() ? v.asObject() : rt::Ref<rt::Object>());
                  });
    b.prop("BorderStyle", [](PictureBox& c) { return c.BorderStyle(); },
           [](PictureBox& c, const rt::Variant& v) { c.setBorderStyle(rt::CInt(v)); });
    b.prop("CurrentX", [](PictureBox& c) { return c.CurrentX(); },
           [](PictureBox& c, const rt::Variant& v) { c.setCurrentX(rt::CLng(v)); });
    b.prop("CurrentY", [](PictureBox& c) { return c.CurrentY(); },
           [](PictureBox& c, const rt::Variant& v) { c.setCurrentY(rt::CLng(v)); });
    b.method("Cls", [](PictureBox& c, Args&) {
      c.Cls();
      return rt::Variant();
    });
    // Line x1, y1, x2, y2[, colour] as a host calls it by name; the colour is the
    // control's ForeColor when left out.
    b.method("Line", [](PictureBox& c, Args& a) {
      // The colour is the fifth argument, index 4; the four coordinates before it go through CLng.
      OleColor color = rt::arg(a, 4).isMissing() ? c.ForeColor() : rt::CLng(rt::arg(a, 4));
      c.Line(rt::CLng(rt::arg(a, 0)), rt::CLng(rt::arg(a, 1)), rt::CLng(rt::arg(a, 2)), rt::CLng(rt::arg(a, 3)), color);
      return rt::Variant();
    });
    b.method("Print", [](PictureBox& c, Args& a) {
      c.Print(rt::arg(a, 0).isMissing() ? std::string() : rt::CStr(rt::arg(a, 0)));
      return rt::Variant();
    });
    b.prop("AutoRedraw", [](PictureBox& c) { return c.AutoRedraw(); },
           [](PictureBox& c, const rt::Variant& v) { c.setAutoRedraw(rt::CBool(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

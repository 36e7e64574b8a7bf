// The frame a window system draws round a form, by the form's border style: a form's
// Width and Height are its outer size, its client area (ScaleWidth, ScaleHeight) is
// that less the border on every side and the caption bar on top (and the menu bar
// below it, for a form with one). In pixels of the screen; twips through the screen
// metrics.
#pragma once

#include <cstdint>

namespace forms {

// A form's BorderStyle.
namespace borderStyle {
inline constexpr int16_t None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3, FixedToolWindow = 4,
                         SizableToolWindow = 5;
}  // namespace borderStyle

struct WindowFrame {
  int32_t borderPx = 0;   // on each side
  int32_t captionPx = 0;  // the caption bar, above the client area
};

inline constexpr int32_t kCaptionBarPx = 19;      // a window's caption bar
inline constexpr int32_t kToolCaptionBarPx = 16;  // a tool window's
inline constexpr int32_t kMenuBarPx = 20;         // a form's menu bar (one row), below the caption

constexpr WindowFrame windowFrame(int16_t style) {
  switch (style) {
    case borderStyle::None:
      return {0, 0};
    case borderStyle::Sizable:
      return {4, kCaptionBarPx};
    case borderStyle::FixedToolWindow:
      return {3, kToolCaptionBarPx};
    case borderStyle::SizableToolWindow:
      return {4, kToolCaptionBarPx};
    default:  // fixed single, fixed dialog
      return {3, kCaptionBarPx};
  }
}

}  // namespace forms

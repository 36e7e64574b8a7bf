// The frame a window system draws round a form, by the form's border style: a form's
// Width and Height are its outer size, its client area (ScaleWidth, ScaleHeight) is
// that less the border on every side and the caption bar on top. In pixels of the
// screen; twips through the screen metrics.
#pragma once

#include <cstdint>

namespace forms {

struct WindowFrame {
  int32_t borderPx = 0;   // on each side
  int32_t captionPx = 0;  // the caption bar, above the client area
};

inline constexpr int32_t kCaptionBarPx = 19;      // a window's caption bar
inline constexpr int32_t kToolCaptionBarPx = 16;  // a tool window's

// The frame of a border style (borderStyle::..., Form.h).
WindowFrame windowFrame(int16_t borderStyle);

}  // namespace forms

// The font of a control or form.
#pragma once

#include <string>

namespace forms {

// The face the pack's forms are designed with.
inline constexpr const char* kDesignFontName = "MS Sans Serif";

struct Font {
  std::string Name = kDesignFontName;
  double Size = 8.25;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
};

}  // namespace forms

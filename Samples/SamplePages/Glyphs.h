// A 5 x 7 dot font for the text of the sample pages (capitals, digits and a few
// signs; small letters are drawn as capitals). No outside font is needed, so the
// pages are the same on every machine.
#pragma once

namespace samples {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The glyph of a character as 35 dots, row by row ('#' ink, '.' paper); null for
// a character the font does not hold (drawn as a space).
const char* glyphOf(char c);

}  // namespace samples

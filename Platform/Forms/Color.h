// OLE colours: 0x00BBGGRR for a plain colour, 0x80000000 + n for the system colour n,
// which the view resolves when it draws.
#pragma once

#include <cstdint>

namespace forms {

using OleColor = int32_t;

// Packs OLE colours into signed 32-bit values at compile time, tells the two forms apart by their
// top byte, and names the common ones. The sum is done unsigned because 0x80000000 does not fit a
// positive int32_t; systemColor(5) is 0x80000005, a negative OleColor.
constexpr OleColor systemColor(int32_t n) { return static_cast<OleColor>(0x80000000u + static_cast<uint32_t>(n)); }
constexpr bool isSystemColor(OleColor c) { return (static_cast<uint32_t>(c) & 0xFF000000u) == 0x80000000u; }
// Red goes in the lowest byte: rgb(1, 2, 3) is 0x00030201. Each part must be 0 to 255, since
// nothing is masked and a larger one would run into its neighbour.
constexpr OleColor rgb(int r, int g, int b) { return static_cast<OleColor>(r | (g << 8) | (b << 16)); }

namespace color {
inline constexpr OleColor ScrollBars = systemColor(0);
inline constexpr OleColor Desktop = systemColor(1);
inline constexpr OleColor ActiveTitleBar = systemColor(2);
inline constexpr OleColor InactiveTitleBar = systemColor(3);
inline constexpr OleColor MenuBar = systemColor(4);
inline constexpr OleColor WindowBackground = systemColor(5);
inline constexpr OleColor WindowFrame = systemColor(6);
inline constexpr OleColor MenuText = systemColor(7);
inline constexpr OleColor WindowText = systemColor(8);
inline constexpr OleColor TitleBarText = systemColor(9);
inline constexpr OleColor Highlight = systemColor(13);
inline constexpr OleColor HighlightText = systemColor(14);
inline constexpr OleColor ButtonFace = systemColor(15);
inline constexpr OleColor ButtonShadow = systemColor(16);
inline constexpr OleColor GrayText = systemColor(17);
inline constexpr OleColor ButtonText = systemColor(18);
inline constexpr OleColor White = rgb(255, 255, 255);
inline constexpr OleColor Black = rgb(0, 0, 0);
}  // namespace color

}  // namespace forms

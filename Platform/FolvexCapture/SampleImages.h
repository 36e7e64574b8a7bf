// Small page images made by code, for the tests and the demo: every sample shows
// the same picture, a dark top-left quarter on a light page, so a rendering of
// the PDF can be checked against it.
#pragma once

#include <string>

namespace folvex::samples {

struct Geometry {
  int width = 160;
  int height = 120;
  double dpi = 200;  // 0: the file names no resolution
  int rowsPerStrip = 0;  // TIFF strips; 0: fax pages in one strip, the others in strips of 16 rows
};

// True where the picture is dark.
inline bool isDark(const Geometry& g, int x, int y) { return x < g.width / 2 && y < g.height / 2; }

enum class TiffCoding {
  Group4,      // bilevel, CCITT Group 4
  Group3,      // bilevel, one-dimensional CCITT Group 3
  Group3TwoD,  // bilevel, two-dimensional Group 3 (decoded by the reader)
  Packbits,    // bilevel, PackBits
  Gray,        // 8-bit grey, LZW
  Rgb,         // 8-bit RGB, Deflate
};

// A TIFF file of `pages` pages (page n is `n` pixels narrower than the first, so
// pages can be told apart).
std::string tiff(int pages, TiffCoding coding, const Geometry& g = {});
std::string jpeg(const Geometry& g = {}, bool color = true);
std::string png(const Geometry& g = {}, bool alpha = false);
// An uncompressed BMP of 1, 4 or 8 bits (a grey palette) or 24 bits, bottom-up.
std::string bmp(const Geometry& g = {}, int bits = 24);

}  // namespace folvex::samples

// One page image as the PDF writer embeds it: the encoded pixel data with the
// filter that decodes it, its geometry and its resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvex {

// Resolution a page is laid out at when its image names none.
inline constexpr double kDefaultDpi = 200.0;

enum class ColorSpace { Gray, Rgb, Cmyk };

enum class ImageFilter {
  Dct,    // a baseline or progressive JPEG file, embedded unchanged
  Flate,  // zlib-compressed samples, rows packed to whole bytes
  Ccitt,  // CCITT Group 3 or 4 fax data, embedded unchanged
};

struct PageImage {
  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels
  int bitsPerComponent = 8;
  ColorSpace colorSpace = ColorSpace::Gray;
  ImageFilter filter = ImageFilter::Flate;
  // Samples are to be read inverted (a 1 bit or the highest value is black, or
  // Adobe's inverted CMYK JPEG).
  bool inverted = false;
  // CCITT coding: -1 Group 4, 0 one-dimensional Group 3 (rows may begin with
  // end-of-line codes, which every reader accepts).
  int ccittK = -1;
  double xDpi = kDefaultDpi;
  double yDpi = kDefaultDpi;
  std::string data;  // the stream's bytes, encoded as `filter` says
  // Fax data kept in the strips the file holds it in (each strip is coded on its
  // own): when not empty, the page is drawn as one image per strip, top to bottom,
  // and `data` is unused. Strips of other data are decoded into `data`.
  struct Strip {
    int32_t rows = 0;
    std::string data;
  };
  std::vector<Strip> strips{};
};

}  // namespace folvex

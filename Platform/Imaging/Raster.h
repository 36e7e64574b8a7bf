// Decoded page images and the codecs that read and write them, for the capture
// product's export (a page converted to the format a release asks for) and the
// conversion server's readers (a format it takes pixels from).
//
// Failures to read raise rt::Error 5 (rt::err::InvalidCall) with a description
// that names the problem; writes raise DeviceIO (57) when a library refuses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace img {

enum class Pixels {
  Bilevel,  // one bit a pixel, rows packed to whole bytes, most significant bit first, 1 = black
  Gray,     // one byte a pixel, 0 = black
  Rgb,      // three bytes a pixel
};

struct Raster {
  int32_t width = 0;
  int32_t height = 0;
  Pixels pixels = Pixels::Gray;
  double xDpi = 200.0;  // 0 never: a file that names none reads as 200
  double yDpi = 200.0;
  std::string data;  // height rows of rowBytes()

  size_t rowBytes() const;
};

// The largest image read, in pixels: bounds the memory one page of outside input takes.
inline constexpr int64_t kMaxPixels = int64_t{1} << 26;

// Raises 5 unless 0 < width, height and width * height <= kMaxPixels.
void checkSize(int64_t width, int64_t height);
[[noreturn]] void raiseBadImage(const std::string& detail);

// A resolution as the 16-bit field of a written file holds it: rounded, held to
// 1..65535 (a read file may name any resolution its own field holds).
uint16_t dpiField(double dpi);

// A colour or grey page made bilevel (dark below half the luminance range); a
// bilevel one unchanged.
Raster toBilevel(const Raster& page);
// A bilevel page made grey (for formats without bilevel pixels); others unchanged.
Raster toGray(const Raster& page);

}  // namespace img

#include "Platform/Imaging/Raster.h"

#include "Platform/Runtime/Error.h"

namespace img {

size_t Raster::rowBytes() const {
  const size_t w = static_cast<size_t>(width);
  switch (pixels) {
    case Pixels::Bilevel: return (w + 7) / 8;
    case Pixels::Gray: return w;
    case Pixels::Rgb: return w * 3;
  }
  return w;
}

void checkSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) {
    raiseBadImage("size " + std::to_string(width) + " x " + std::to_string(height));
  }
}

void raiseBadImage(const std::string& detail) {
  rt::raise(rt::err::InvalidCall, "", "The image cannot be read: " + detail);
}

uint16_t dpiField(double dpi) {
  if (!(dpi >= 1)) return 1;
  if (dpi >= UINT16_MAX) return UINT16_MAX;
  return static_cast<uint16_t>(dpi + 0.5);
}

Raster toBilevel(const Raster& page) {
  if (page.pixels == Pixels::Bilevel) return page;
  Raster out = page;
  out.pixels = Pixels::Bilevel;
  out.data.assign(out.rowBytes() * static_cast<size_t>(page.height), '\0');
  const size_t in = page.rowBytes();
  for (int32_t y = 0; y < page.height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(page.data.data()) + static_cast<size_t>(y) * in;
    auto* bits = reinterpret_cast<unsigned char*>(out.data.data()) + static_cast<size_t>(y) * out.rowBytes();
    for (int32_t x = 0; x < page.width; ++x) {
      unsigned luminance = row[x];
      if (page.pixels == Pixels::Rgb) {
        const unsigned char* p = row + static_cast<size_t>(x) * 3;
        luminance = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
      }
      if (luminance < 128) bits[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
    }
  }
  return out;
}

Raster toGray(const Raster& page) {
  if (page.pixels != Pixels::Bilevel) return page;
  Raster out = page;
  out.pixels = Pixels::Gray;
  out.data.assign(out.rowBytes() * static_cast<size_t>(page.height), '\0');
  for (int32_t y = 0; y < page.height; ++y) {
    const auto* bits = reinterpret_cast<const unsigned char*>(page.data.data()) + static_cast<size_t>(y) * page.rowBytes();
    char* row = out.data.data() + static_cast<size_t>(y) * out.rowBytes();
    for (int32_t x = 0; x < page.width; ++x) row[x] = (bits[x / 8] & (0x80u >> (x % 8))) ? '\0' : '\xFF';
  }
  return out;
}

}  // namespace img

#include "Platform/Imaging/Resolution.h"

#include <cmath>
#include <cstring>

#include "Platform/Imaging/Raster.h"

namespace img {
namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kInchesPerMetre = 0.0254;

uint32_t bigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Reads of a TIFF structure in its own byte order; 0 past its end.
struct TiffBytes {
  std::string_view b;
  bool little;
  uint32_t u16(size_t at) const {
    if (at > b.size() || b.size() - at < 2) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1];
  }
  uint32_t u32(size_t at) const {
    if (at > b.size() || b.size() - at < 4) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return little ? uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24)
                  : bigEndian32(p);
  }
  double rational(size_t at) const {
    const uint32_t denominator = u32(at + 4);
    return denominator == 0 ? 0 : static_cast<double>(u32(at)) / denominator;
  }
};

}  // namespace

Resolution densityResolution(int unit, double x, double y) {
  const double scale = unit == 1 ? 1.0 : unit == 2 ? kCentimetresPerInch : 0.0;
  Resolution r;
  if (scale == 0 || !(x > 0)) return r;
  r.x = x * scale;
  r.y = y > 0 ? y * scale : r.x;
  return r;
}

double dpiOfPixelsPerMetre(uint32_t ppm) {
  // A writer rounds its dots per inch to whole pixels per metre: the whole number of
  // dots per inch that rounds to the same count is the one it meant.
  const double dpi = ppm * kInchesPerMetre;
  const double whole = std::round(dpi);
  return std::lround(whole / kInchesPerMetre) == static_cast<long>(ppm) ? whole : dpi;
}

Resolution pngResolution(std::string_view bytes) {
  constexpr size_t kSignature = 8, kChunkFrame = 12, kPhysSize = 9;
  constexpr int kUnitMetre = 1;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t pos = kSignature; pos + kChunkFrame <= bytes.size();) {
    const uint32_t length = bigEndian32(p + pos);
    if (length > bytes.size() - pos - kChunkFrame) break;
    const unsigned char* type = p + pos + 4;
    if (std::memcmp(type, "pHYs", 4) == 0 && length >= kPhysSize) {
      const unsigned char* d = p + pos + 8;
      if (d[8] != kUnitMetre) break;  // an aspect ratio only
      return densityResolution(1, dpiOfPixelsPerMetre(bigEndian32(d)), dpiOfPixelsPerMetre(bigEndian32(d + 4)));
    }
    if (std::memcmp(type, "IDAT", 4) == 0) break;  // pHYs comes before the data
    pos += kChunkFrame + length;
  }
  return {};
}

Resolution exifResolution(std::string_view tiff) {
  constexpr uint32_t kXResolution = 0x011A, kYResolution = 0x011B, kResolutionUnit = 0x0128;
  constexpr uint32_t kShort = 3, kRational = 5;
  constexpr size_t kEntry = 12;
  if (tiff.size() < 8 || (tiff.substr(0, 2) != "II" && tiff.substr(0, 2) != "MM")) return {};
  const TiffBytes t{tiff, tiff[0] == 'I'};
  const size_t directory = t.u32(4);
  const uint32_t entries = t.u16(directory);
  double x = 0, y = 0;
  int unit = 2;  // inch when the block does not say
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t e = directory + 2 + kEntry * i;
    if (e + kEntry > tiff.size()) break;
    const uint32_t tag = t.u16(e), type = t.u16(e + 2);
    if ((tag == kXResolution || tag == kYResolution) && type == kRational) {
      (tag == kXResolution ? x : y) = t.rational(t.u32(e + 8));
    } else if (tag == kResolutionUnit && type == kShort) {
      unit = static_cast<int>(t.u16(e + 8));
    }
  }
  // EXIF counts its units from 2 (inch) where JFIF counts from 1.
  return densityResolution(unit - 1, x, y);
}

void applyResolution(const Resolution& r, Raster* page) {
  if (r.x > 0) page->xDpi = r.x;
  if (r.y > 0) page->yDpi = r.y;
}

}  // namespace img

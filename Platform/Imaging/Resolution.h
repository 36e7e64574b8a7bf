// The resolution a page file names, in dots per inch, by each format's own rule, so
// every reader of page files (the imaging layer's, the conversion server's) reads a
// format's resolution the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace img {

struct Raster;

// 0 where the file names none, or only an aspect ratio (no unit); a missing vertical
// resolution is the horizontal one.
struct Resolution {
  double x = 0;
  double y = 0;
};

// A density in a unit: 1 dots per inch, 2 dots per centimetre (JFIF's units); any
// other unit is an aspect ratio only.
Resolution densityResolution(int unit, double x, double y);

// Pixels per metre (PNG's and BMP's unit) in dots per inch: the whole number a
// writer's rounding to whole pixels per metre came from, where there is one.
double dpiOfPixelsPerMetre(uint32_t ppm);

// A PNG file's pHYs chunk (pixels per metre, or an aspect ratio with unit 0), read from
// the chunks before the image data.
Resolution pngResolution(std::string_view bytes);

// The first directory of an EXIF block (the TIFF structure after "Exif\0\0"):
// XResolution and YResolution in its ResolutionUnit (inch when absent, centimetre, or
// none: an aspect ratio).
Resolution exifResolution(std::string_view tiff);

// The page takes what the file names; it keeps its default where the file names none.
void applyResolution(const Resolution& r, Raster* page);

}  // namespace img

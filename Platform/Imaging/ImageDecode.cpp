#include "Platform/Imaging/ImageCodecs.h"

namespace img {

ImageFormat sniffFormat(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return ImageFormat::Jpeg;
  if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return ImageFormat::Png;
  if (b.size() >= 4 && (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4)))
    return ImageFormat::Tiff;
  // PCX has no magic number: its maker byte, a known version and run-length coding.
  if (b.size() >= 128 && b[0] == '\x0A' && (b[1] == 0 || (b[1] >= 2 && b[1] <= 5)) && b[2] == 1) return ImageFormat::Pcx;
  return ImageFormat::Unknown;
}

std::vector<Raster> readImage(std::string_view bytes) {
  switch (sniffFormat(bytes)) {
    case ImageFormat::Tiff: return readTiff(bytes);
    case ImageFormat::Jpeg: return {readJpeg(bytes)};
    case ImageFormat::Png: return {readPng(bytes)};
    case ImageFormat::Pcx: return {readPcx(bytes)};
    case ImageFormat::Unknown: break;
  }
  raiseBadImage("not a TIFF, JPEG, PNG or PCX file");
}

}  // namespace img

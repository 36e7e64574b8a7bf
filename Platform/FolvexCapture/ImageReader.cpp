#include "Platform/FolvexCapture/ImageReader.h"

#include <zlib.h>

#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/Runtime/Error.h"

namespace folvex {

ImageKind sniffImage(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return ImageKind::Jpeg;
  if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return ImageKind::Png;
  if (b.size() >= 4 && (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4)))
    return ImageKind::Tiff;
  if (b.size() >= 2 && b.substr(0, 2) == "BM") return ImageKind::Bmp;
  return ImageKind::Unknown;
}

std::vector<PageImage> readPageImages(std::string_view bytes) {
  switch (sniffImage(bytes)) {
    case ImageKind::Jpeg: return readJpeg(bytes);
    case ImageKind::Png: return readPng(bytes);
    case ImageKind::Tiff: return readTiff(bytes);
    case ImageKind::Bmp: return readBmp(bytes);
    case ImageKind::Unknown: break;
  }
  raiseImageError(code::BadFileType);
}

void checkImageSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) raiseImageError(code::ImageSize);
}

void raiseImageError(int32_t serverCode, const std::string& detail) {
  std::string text = ServerMessage(serverCode);
  if (!detail.empty()) text += " (" + detail + ")";
  rt::raise(serverCode, kServerSource, text);
}

std::string deflateBytes(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                     static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) rt::raise(rt::err::OutOfMemory);
  out.resize(size);
  return out;
}

}  // namespace folvex

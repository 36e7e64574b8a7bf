#include "Platform/FolvexCapture/ImageReader.h"

#include <zlib.h>

#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"

namespace folvex {

ImageKind sniffImage(std::string_view b) {
  switch (img::sniffFormat(b)) {
    case img::ImageFormat::Jpeg: return ImageKind::Jpeg;
    case img::ImageFormat::Png: return ImageKind::Png;
    case img::ImageFormat::Tiff: return ImageKind::Tiff;
    case img::ImageFormat::Pcx: return ImageKind::Pcx;
    case img::ImageFormat::Unknown: break;
  }
  return b.size() >= 2 && b.substr(0, 2) == "BM" ? ImageKind::Bmp : ImageKind::Unknown;
}

std::vector<PageImage> readPageImages(std::string_view bytes) {
  switch (sniffImage(bytes)) {
    case ImageKind::Jpeg: return readJpeg(bytes);
    case ImageKind::Png: return readPng(bytes);
    case ImageKind::Tiff: return readTiff(bytes);
    case ImageKind::Bmp: return readBmp(bytes);
    case ImageKind::Pcx: return readPcx(bytes);
    case ImageKind::Unknown: break;
  }
  raiseImageError(code::BadFileType);
}

void checkImageSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) raiseImageError(code::ImageSize);
}

void checkDeclaredSize(int64_t rawBytes, int64_t dataBytes, int64_t maxRatio) {
  if (dataBytes <= 0 || rawBytes / maxRatio > dataBytes) raiseImageError(code::FileCorrupt, "declared size beyond its data");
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

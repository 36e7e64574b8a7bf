#include "Platform/FolvexCapture/ImageReader.h"

#include <zlib.h>

#include <algorithm>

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
  // Compressed in slices into a string that grows with the output: a page's
  // compressed data is kept until the document is written, so it must hold no
  // more than its compressed size (not the decoded size that compressBound gives).
  constexpr size_t kSlice = 64 * 1024;
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) rt::raise(rt::err::OutOfMemory);
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  size_t left = data.size();
  int rc = Z_OK;
  do {
    if (z.avail_in == 0 && left > 0) {
      const size_t chunk = std::min<size_t>(left, 1u << 30);
      z.avail_in = static_cast<uInt>(chunk);
      left -= chunk;
    }
    const size_t used = out.size();
    out.resize(used + kSlice);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(kSlice);
    rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    out.resize(used + kSlice - z.avail_out);
  } while (rc == Z_OK);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) rt::raise(rt::err::OutOfMemory);
  out.shrink_to_fit();
  return out;
}

}  // namespace folvex

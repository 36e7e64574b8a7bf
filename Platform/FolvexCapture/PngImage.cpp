// PNG pages: decoded to 8-bit grey or RGB samples (transparency laid over white)
// and compressed again for a Flate stream.
#include <png.h>

#include <cstring>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/ServerCodes.h"

namespace folvex {
namespace {

uint32_t bigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The resolution of the pHYs chunk (pixels per metre), when the file has one.
void readResolution(std::string_view bytes, PageImage* page) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t pos = 8;
  while (pos + 12 <= bytes.size()) {
    uint32_t length = bigEndian32(p + pos);
    if (length > bytes.size() - pos - 12) return;
    if (std::memcmp(p + pos + 4, "pHYs", 4) == 0 && length >= 9) {
      const unsigned char* d = p + pos + 8;
      if (d[8] == 1) {  // unit: the metre
        page->xDpi = bigEndian32(d) * 0.0254;
        page->yDpi = bigEndian32(d + 4) * 0.0254;
      }
      return;
    }
    if (std::memcmp(p + pos + 4, "IDAT", 4) == 0) return;  // pHYs must come before the data
    pos += 12 + length;
  }
}

}  // namespace

std::vector<PageImage> readPng(std::string_view bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    raiseImageError(code::FileCorrupt, image.message);

  PageImage page;
  bool color = image.format & PNG_FORMAT_FLAG_COLOR;
  image.format = color ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  page.colorSpace = color ? ColorSpace::Rgb : ColorSpace::Gray;
  if (static_cast<int64_t>(image.width) * image.height > kMaxPixels || image.width == 0 || image.height == 0) {
    png_image_free(&image);
    raiseImageError(code::ImageSize);
  }
  page.width = static_cast<int32_t>(image.width);
  page.height = static_cast<int32_t>(image.height);
  // Deflate expands at most 1032 times, and a pixel of one bit becomes three bytes.
  constexpr int64_t kMaxExpansion = 1032 * 24;
  try {
    checkDeclaredSize(static_cast<int64_t>(PNG_IMAGE_SIZE(image)), static_cast<int64_t>(bytes.size()), kMaxExpansion);
  } catch (...) {
    png_image_free(&image);
    throw;
  }

  std::string samples(PNG_IMAGE_SIZE(image), '\0');
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, samples.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    raiseImageError(code::FileCorrupt, message);
  }
  page.bitsPerComponent = 8;
  page.filter = ImageFilter::Flate;
  readResolution(bytes, &page);
  page.data = deflateBytes(samples);
  return {std::move(page)};
}

}  // namespace folvex

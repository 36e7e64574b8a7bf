// PNG through libpng's simplified reader: grey files stay grey, everything else
// (palette, alpha over white) becomes colour.
#include <png.h>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Imaging/Resolution.h"

namespace img {
namespace {

// The file's size as its header declares it; raises 5 where libpng refuses the header.
png_image beginRead(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) raiseBadImage("PNG header");
  return image;
}

}  // namespace

PageTally tallyPng(std::string_view bytes) {
  png_image image = beginRead(bytes);
  png_image_free(&image);
  return {1, int64_t{image.width} * image.height};
}

Raster readPng(std::string_view bytes) {
  png_image image = beginRead(bytes);
  const bool grey = (image.format & PNG_FORMAT_FLAG_COLOR) == 0;
  image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  if (static_cast<int64_t>(image.width) * image.height > kMaxPixels || image.width == 0 || image.height == 0) {
    png_image_free(&image);
    raiseBadImage("PNG size");
  }
  Raster page;
  page.width = static_cast<int32_t>(image.width);
  page.height = static_cast<int32_t>(image.height);
  page.pixels = grey ? Pixels::Gray : Pixels::Rgb;
  applyResolution(pngResolution(bytes), &page);
  page.data.resize(page.rowBytes() * page.height);
  const png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, page.data.data(), static_cast<png_int_32>(page.rowBytes()), nullptr)) {
    png_image_free(&image);
    raiseBadImage("PNG data");
  }
  return page;
}

}  // namespace img

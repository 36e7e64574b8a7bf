// JPEG pages: the file is embedded unchanged (DCTDecode); libjpeg decodes it once
// to learn its geometry and to refuse damaged data before it reaches a PDF.
#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/ServerCodes.h"

namespace folvex {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg's default ends the process; this returns to the reader instead.
void onError(j_common_ptr info) {
  auto* mgr = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(mgr->jump, 1);
}
// A warning (level -1) is damaged data that libjpeg decodes past, such as a
// premature end of the data: counted, and the image refused.
void onMessage(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

struct Header {
  int width = 0, height = 0, components = 0;
  bool adobe = false;
  int densityUnit = 0, xDensity = 0, yDensity = 0;
};

// Decodes the whole image; false when libjpeg reports an error. No C++ object
// lives between setjmp and a longjmp here.
bool decode(std::string_view bytes, Header* h) {
  jpeg_decompress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.emit_message = onMessage;
  JSAMPLE* volatile row = nullptr;  // read after a longjmp
  if (setjmp(err.jump)) {
    std::free(row);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  h->width = static_cast<int>(info.image_width);
  h->height = static_cast<int>(info.image_height);
  h->components = info.num_components;
  h->adobe = info.saw_Adobe_marker;
  h->densityUnit = info.density_unit;
  h->xDensity = info.X_density;
  h->yDensity = info.Y_density;
  if (static_cast<int64_t>(h->width) * h->height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return true;  // refused by the size check, without decoding
  }
  jpeg_start_decompress(&info);
  row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(info.output_width) * info.output_components));
  if (!row) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  std::free(row);
  const bool whole = err.base.num_warnings == 0;
  jpeg_destroy_decompress(&info);
  return whole;
}

double dpiOf(int unit, int density) {
  if (density <= 0) return kDefaultDpi;
  if (unit == 1) return density;
  if (unit == 2) return density * 2.54;
  return kDefaultDpi;  // an aspect ratio only
}

}  // namespace

std::vector<PageImage> readJpeg(std::string_view bytes) {
  Header h;
  if (!decode(bytes, &h)) raiseImageError(code::FileCorrupt, "JPEG data");
  checkImageSize(h.width, h.height);

  PageImage page;
  page.width = h.width;
  page.height = h.height;
  page.bitsPerComponent = 8;
  page.filter = ImageFilter::Dct;
  switch (h.components) {
    case 1: page.colorSpace = ColorSpace::Gray; break;
    case 3: page.colorSpace = ColorSpace::Rgb; break;
    case 4:
      page.colorSpace = ColorSpace::Cmyk;
      page.inverted = h.adobe;  // Adobe's CMYK JPEGs store inverted samples
      break;
    default: raiseImageError(code::ImageColors);
  }
  page.xDpi = dpiOf(h.densityUnit, h.xDensity);
  page.yDpi = dpiOf(h.densityUnit, h.yDensity);
  page.data.assign(bytes);
  return {std::move(page)};
}

}  // namespace folvex

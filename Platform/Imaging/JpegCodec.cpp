// JPEG through libjpeg. Its default error handler ends the process; these
// return to the caller instead, and no C++ object lives between setjmp and a
// longjmp.
#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Imaging/Resolution.h"
#include "Platform/Runtime/Error.h"

namespace img {
namespace {

// `base` has to stay the first member: libjpeg hands back a pointer to it, and onError casts that
// pointer to the whole ErrorManager to reach `jump`.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands at the setjmp in decode or
// encode, which then sees 1 and cleans up.
void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Drops warnings and trace messages, so only a libjpeg error, not a warning, takes the failure
// path.
void onMessage(j_common_ptr, int) {}

constexpr int kExifMarker = JPEG_APP0 + 1;
// The length is given because the two zero bytes belong to the header.
constexpr std::string_view kExifHeader("Exif\0\0", 6);

// The JFIF density where it has a unit, else the EXIF block's resolution, else none.
Resolution fileResolution(const jpeg_decompress_struct& info) {
  // A JFIF marker without a usable density does not end the search; the EXIF block is tried next.
  if (info.saw_JFIF_marker) {
    const Resolution r = densityResolution(info.density_unit, info.X_density, info.Y_density);
    if (r.x > 0) return r;
  }
  // The list holds what jpeg_save_markers asked for and belongs to `info`, so it must be read
  // before the decompressor is destroyed.
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    const std::string_view data(reinterpret_cast<const char*>(m->data), m->data_length);
    if (m->marker == kExifMarker && data.substr(0, kExifHeader.size()) == kExifHeader) {
      return exifResolution(data.substr(kExifHeader.size()));
    }
  }
  return {};
}

// Decodes into `page`; false on damaged data or a kind it does not take (CMYK).
// With `declaredPixels`, reads only the header and gives the size it declares.
bool decode(std::string_view bytes, Raster* page, int64_t* declaredPixels = nullptr) {
  jpeg_decompress_struct info;
  ErrorManager err;
  // Fills in all the default handlers, so the two replacements have to be set after it.
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.emit_message = onMessage;
  // Gives 0 when first called and 1 when onError jumps back. It is set before the decompressor is
  // created because every libjpeg call from there on may report an error.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // libjpeg reads straight from `bytes` without copying, so they must stay alive until decoding
  // ends.
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  // Has to come before the header is read, which is when markers are kept or skipped; 0xFFFF is
  // the longest a marker can be, so the block is kept whole.
  jpeg_save_markers(&info, kExifMarker, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  // Returns before the checks on components and size, so a tally also counts a page that decoding
  // would refuse, and `page` is left untouched.
  if (declaredPixels) {
    *declaredPixels = int64_t{info.image_width} * info.image_height;
    jpeg_destroy_decompress(&info);
    return true;
  }
  const bool grey = info.num_components == 1;
  if (!grey && info.num_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Checked on the header's size, before the pixel buffer is allocated.
  if (static_cast<int64_t>(info.image_width) * info.image_height > kMaxPixels || info.image_width == 0 ||
      info.image_height == 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Set between reading the header, which chooses a default, and starting the decompressor, which
  // fixes the conversion.
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  page->width = static_cast<int32_t>(info.output_width);
  page->height = static_cast<int32_t>(info.output_height);
  page->pixels = grey ? Pixels::Gray : Pixels::Rgb;
  applyResolution(fileResolution(info), page);
  const size_t rowBytes = page->rowBytes();
  // The buffer belongs to the caller's page, so a jump out of the loop below does not skip its
  // destructor.
  page->data.resize(rowBytes * page->height);
  // jpeg_read_scanlines moves output_scanline on, which both ends the loop and picks the next
  // row's place.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(page->data.data() + rowBytes * info.output_scanline);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// On success `*out` is a buffer libjpeg allocated with malloc, which the caller must free.
bool encode(const Raster& page, int quality, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.emit_message = onMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(page.width);
  info.image_height = static_cast<JDIMENSION>(page.height);
  // Whatever is not Rgb is taken as one byte a pixel, so a bilevel page must be made grey first,
  // as writeJpeg does.
  info.input_components = page.pixels == Pixels::Rgb ? 3 : 1;
  info.in_color_space = page.pixels == Pixels::Rgb ? JCS_RGB : JCS_GRAYSCALE;
  // Needs the input colour space set already, and resets density and quality, so those are set
  // after it.
  jpeg_set_defaults(&info);
  // Unit 1 means dots per inch.
  info.density_unit = 1;
  info.X_density = dpiField(page.xDpi);
  info.Y_density = dpiField(page.yDpi);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t rowBytes = page.rowBytes();
  while (info.next_scanline < info.image_height) {
    // The const_cast only satisfies libjpeg's signature; the compressor reads the row and does not
    // write to it.
    auto* row = reinterpret_cast<JSAMPROW>(const_cast<char*>(page.data.data()) + rowBytes * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out the end of the stream and stores the final buffer and length in `*out` and `*size`,
  // which are not valid results before this.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

PageTally tallyJpeg(std::string_view bytes) {
  int64_t pixels = 0;
  Raster unused;
  if (!decode(bytes, &unused, &pixels)) raiseBadImage("JPEG header");
  return {1, pixels};
}

Raster readJpeg(std::string_view bytes) {
  Raster page;
  if (!decode(bytes, &page)) raiseBadImage("JPEG data");
  return page;
}

std::string writeJpeg(const Raster& page, int quality) {
  const Raster source = toGray(page);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = encode(source, quality, &out, &size);
  // Copied into a string because the buffer came from malloc and has to go back through free.
  std::string bytes = ok ? std::string(reinterpret_cast<const char*>(out), size) : std::string();
  std::free(out);
  if (!ok) rt::raise(rt::err::DeviceIO, "", "The JPEG cannot be written");
  return bytes;
}

}  // namespace img

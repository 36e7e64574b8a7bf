/*
 * Encodes one test picture, defined by isDark(), as TIFF, JPEG, PNG or BMP bytes in memory. Each
 * public function sizes its samples from the Geometry, fills them pixel by pixel and hands them to
 * libtiff, libjpeg or libpng; BMP is laid out byte by byte here. tiff() calls writeTiffPage() once
 * per page. Failures that libtiff or libpng report are raised as DeviceIO.
 */
#include "Platform/FolvexCapture/SampleImages.h"

#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Imaging/TiffMemory.h"
#include "Platform/Runtime/Error.h"

namespace folvex::samples {
namespace {

// Used for grey and colour samples; bilevel TIFF and palette BMP pages hold pure black and white
// instead.
constexpr unsigned char kDark = 20;
constexpr unsigned char kLight = 235;

unsigned char level(const Geometry& g, int x, int y) { return isDark(g, x, y) ? kDark : kLight; }

void writeTiffPage(TIFF* t, TiffCoding coding, const Geometry& g) {
  bool bilevel = coding != TiffCoding::Gray && coding != TiffCoding::Rgb;
  int spp = coding == TiffCoding::Rgb ? 3 : 1;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(g.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(g.height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Bilevel rows set a bit for dark, which is what MINISWHITE means; the 8-bit grey samples grow
  // with brightness.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
               bilevel ? PHOTOMETRIC_MINISWHITE : spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  uint16_t compression = COMPRESSION_CCITTFAX4;
  switch (coding) {
    case TiffCoding::Group4: compression = COMPRESSION_CCITTFAX4; break;
    case TiffCoding::Group3:
    case TiffCoding::Group3TwoD: compression = COMPRESSION_CCITTFAX3; break;
    case TiffCoding::Packbits: compression = COMPRESSION_PACKBITS; break;
    case TiffCoding::Gray: compression = COMPRESSION_LZW; break;
    case TiffCoding::Rgb: compression = COMPRESSION_ADOBE_DEFLATE; break;
  }
  // Has to precede the Group 3 options: libtiff knows that tag only once the fax codec is chosen.
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  if (coding == TiffCoding::Group3TwoD) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
  if (coding == TiffCoding::Group3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, 0);
  // At the default 120 rows, fax pages get one strip and the others eight, the last with 8 rows.
  const int rows = g.rowsPerStrip > 0 ? g.rowsPerStrip : bilevel && coding != TiffCoding::Packbits ? g.height : 16;
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rows));
  if (g.dpi > 0) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(g.dpi));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(g.dpi));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  // Bilevel rows are rounded up to whole bytes: 159 pixels take 20.
  std::vector<unsigned char> row(bilevel ? (g.width + 7) / 8 : static_cast<size_t>(g.width) * spp);
  for (int y = 0; y < g.height; ++y) {
    // Dark bits are only ORed in below, so bits of the row before would otherwise remain.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < g.width; ++x) {
      if (bilevel) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (isDark(g, x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));  // 1 = black
      } else {
        for (int s = 0; s < spp; ++s) row[static_cast<size_t>(x) * spp + s] = level(g, x, y);
      }
    }
    if (TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) < 0) rt::raise(rt::err::DeviceIO);
  }
}

}  // namespace

std::string tiff(int pages, TiffCoding coding, const Geometry& g) {
  // Declared outside the block so that it outlives the handle writing to it and is read after the
  // handle has closed.
  img::TiffBuffer buffer;
  {
    img::TiffHandle t = img::openTiff(&buffer, "w");
    if (!t) rt::raise(rt::err::DeviceIO);
    for (int p = 0; p < pages; ++p) {
      Geometry page = g;
      // The picture follows the narrower width: at 160 pixels the dark part is 80 wide, on the
      // second page 79 of 159.
      page.width -= p;
      writeTiffPage(t.get(), coding, page);
      // Ends this page; the next one starts with no tags, so writeTiffPage() sets them all again.
      if (!TIFFWriteDirectory(t.get())) rt::raise(rt::err::DeviceIO);
    }
  }  // closing the handle writes the last directory
  return buffer.bytes;
}

std::string jpeg(const Geometry& g, bool color) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);  // the samples are well-formed; libjpeg's default suffices
  jpeg_create_compress(&info);
  // Starting from null makes libjpeg allocate the buffer with malloc and enlarge it as needed; it
  // belongs to this function, which frees it after copying.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(g.width);
  info.image_height = static_cast<JDIMENSION>(g.height);
  info.input_components = color ? 3 : 1;
  info.in_color_space = color ? JCS_RGB : JCS_GRAYSCALE;
  // Reads the input colour space set above and resets density and quality, so those two follow it.
  jpeg_set_defaults(&info);
  if (g.dpi > 0) {
    info.density_unit = 1;
    info.X_density = info.Y_density = static_cast<UINT16>(g.dpi);
  } else {
    // Unit 0 turns the densities into a mere aspect ratio, here 1:1, so the file names no
    // resolution.
    info.density_unit = 0;
    info.X_density = info.Y_density = 1;
  }
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(g.width) * info.input_components);
  // jpeg_write_scanlines() advances next_scanline, which moves the loop on.
  while (info.next_scanline < info.image_height) {
    int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < g.width; ++x)
      for (int c = 0; c < info.input_components; ++c) row[static_cast<size_t>(x) * info.input_components + c] = level(g, x, y);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Flushes the remaining data and sets the final `out` and `size`, so both are read only after
  // it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

std::string png(const Geometry& g, bool alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(g.width);
  image.height = static_cast<png_uint_32>(g.height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  int channels = alpha ? 4 : 3;
  std::vector<unsigned char> pixels(static_cast<size_t>(g.width) * g.height * channels);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      unsigned char* p = &pixels[(static_cast<size_t>(y) * g.width + x) * channels];
      p[0] = p[1] = p[2] = level(g, x, y);
      // With alpha the light part is transparent: laid over white it stays light.
      if (alpha) p[3] = isDark(g, x, y) ? 255 : 0;
    }
  png_alloc_size_t size = 0;
  // With no buffer the call only reports the size needed; the second call writes the file.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) rt::raise(rt::err::DeviceIO);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) rt::raise(rt::err::DeviceIO);
  bytes.resize(size);
  if (g.dpi > 0) {
    // The simplified writer has no resolution; a pHYs chunk follows the header chunk.
    auto be32 = [](std::string& out, uint32_t v) {
      for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Rounded to whole pixels per metre: 200 dpi becomes 7874, which reads back as 199.9996.
    uint32_t ppm = static_cast<uint32_t>(g.dpi / 0.0254 + 0.5);
    std::string body = "pHYs";
    be32(body, ppm);
    be32(body, ppm);
    body += '\x01';  // per metre
    std::string chunk;
    // The length counts the two resolutions and the unit byte, but neither type nor checksum. The
    // checksum covers the type too, which is why `body` begins with it.
    be32(chunk, 9);
    chunk += body;
    be32(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    bytes.insert(8 + 25, chunk);  // after the signature and the 25 bytes of IHDR
  }
  return bytes;
}

std::string bmp(const Geometry& g, int bits) {
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  uint32_t colors = bits <= 8 ? 1u << bits : 0;
  // Rows are padded to four bytes: 159 pixels of 24 bits fill 477 bytes and take 480.
  uint32_t stride = ((static_cast<uint32_t>(g.width) * bits + 31) / 32) * 4;
  // Pixels start after the 14-byte file header, the 40-byte information header and four bytes per
  // palette entry: 1078 for 8 bits, 54 for 24.
  uint32_t offset = 14 + 40 + colors * 4;
  uint32_t ppm = g.dpi > 0 ? static_cast<uint32_t>(g.dpi / 0.0254 + 0.5) : 0;
  std::string s = "BM";
  put32(s, offset + stride * g.height);
  put32(s, 0);
  put32(s, offset);
  put32(s, 40);
  put32(s, static_cast<uint32_t>(g.width));
  // A positive height means the bottom row comes first, matching the descending loop below.
  put32(s, static_cast<uint32_t>(g.height));
  put16(s, 1);
  put16(s, static_cast<uint16_t>(bits));
  put32(s, 0);  // uncompressed
  put32(s, stride * g.height);
  put32(s, ppm);
  put32(s, ppm);
  put32(s, colors);
  put32(s, 0);
  for (uint32_t i = 0; i < colors; ++i) {  // a grey ramp from black to white
    // With 4 bits the ramp climbs in steps of 17. A palette has at least two entries, so the
    // divisor is not zero.
    for (int c = 0; c < 3; ++c) s += static_cast<char>(i * 255 / (colors - 1));
    s += '\0';
  }
  for (int y = g.height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < g.width; ++x) {
      if (bits <= 8) {
        uint32_t index = isDark(g, x, y) ? 0 : colors - 1;
        size_t bit = static_cast<size_t>(x) * bits;
        // Leftmost pixels take the high bits: at 4 bits, x = 3 starts at bit 12 and fills the low
        // half of byte 1. Depths of 1, 4 and 8 keep a pixel within one byte.
        row[bit / 8] = static_cast<char>(row[bit / 8] | (index << (8 - bits - bit % 8)));
      } else {
        // The three channels are equal, so BMP's blue-green-red order needs no swap.
        for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = static_cast<char>(level(g, x, y));
      }
    }
    s += row;
  }
  return s;
}

}  // namespace folvex::samples

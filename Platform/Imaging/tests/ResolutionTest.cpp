// Every reader takes the resolution its file names, in the file's own unit, and
// keeps 200 dpi only where the file names none (or only an aspect ratio).
#include "Platform/Imaging/Resolution.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Imaging/TiffMemory.h"

namespace img {
namespace {

namespace samples = folvex::samples;

// The third number is the density in dpi. The samples made with 100 are expected to read back as
// 100 dpi, those with 0 carry no density and must read as 200.
constexpr samples::Geometry kSmall{40, 30, 100};
constexpr samples::Geometry kNone{40, 30, 0};

// Most significant byte first, as PNG chunks and the "MM" form of TIFF need: be32(9) gives 00 00
// 00 09.
std::string be32(uint32_t v) {
  std::string s;
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A PNG whose pHYs chunk (after the header chunk) holds these values.
std::string pngWithPhys(uint32_t x, uint32_t y, char unit) {
  // Starting from a sample without a density keeps the inserted pHYs the only one in the file.
  std::string png = samples::png(kNone);
  const std::string body = "pHYs" + be32(x) + be32(y) + unit;
  // A PNG chunk's checksum covers its type and data but not its length, so it is taken over body
  // alone.
  const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  // The signature takes 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4),
  // so the new chunk starts at byte 33. Its length of 9 counts the two densities and the unit
  // byte, not the type.
  return png.insert(8 + 25, be32(9) + body + be32(crc));
}

// A JPEG whose JFIF segment (the first after the start marker) names this density.
std::string jpegWithJfif(char unit, uint16_t x, uint16_t y) {
  std::string jpeg = samples::jpeg(kSmall);
  // Start marker, segment marker and length (2 bytes each), the "JFIF" name with its zero (5) and
  // the version (2) come first, which puts the unit at byte 13.
  jpeg[13] = unit;
  jpeg[14] = static_cast<char>(x >> 8), jpeg[15] = static_cast<char>(x & 0xFF);
  jpeg[16] = static_cast<char>(y >> 8), jpeg[17] = static_cast<char>(y & 0xFF);
  return jpeg;
}

// An EXIF segment as cameras and scanners write it: a big-endian TIFF structure
// whose first directory holds XResolution, YResolution (at the end of the block)
// and ResolutionUnit.
std::string exifSegment(uint32_t x, uint32_t y, uint16_t unit) {
  // The explicit length of 2 keeps the leading zero byte, which would otherwise end the literal at
  // once. The 8 places the first directory right behind this 8-byte header.
  std::string tiff = "MM" + std::string("\0*", 2) + be32(8);
  auto entry = [](uint16_t tag, uint16_t type, uint32_t value) {
    return std::string{static_cast<char>(tag >> 8), static_cast<char>(tag & 0xFF), static_cast<char>(type >> 8),
                       static_cast<char>(type & 0xFF)} +
           be32(1) + be32(value);
  };
  // Header 8, entry count 2, three entries of 12 and the next-directory offset 4 make 50:
  // XResolution's fraction lies at 50 and YResolution's at 58, counted from "MM".
  const uint32_t values = 8 + 2 + 3 * 12 + 4;
  // A fraction (type 5) needs eight bytes, so its entry holds an offset. A short (type 3) sits in
  // the upper half of the value field, hence the shift: unit 2 becomes 00 02 00 00.
  tiff += std::string("\0\3", 2) + entry(0x011A, 5, values) + entry(0x011B, 5, values + 8) +
          entry(0x0128, 3, uint32_t{unit} << 16) + be32(0);
  tiff += be32(x) + be32(1) + be32(y) + be32(1);
  const std::string data = std::string("Exif\0\0", 6) + tiff;
  // A JPEG segment length counts its own two bytes but not the marker.
  const size_t length = data.size() + 2;
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + data;
}

// The JPEG with an EXIF segment after its JFIF segment, or in its place.
std::string jpegWithExif(const std::string& exif, bool keepJfif, char jfifUnit = 0, uint16_t jfifDensity = 1) {
  const std::string jpeg = jpegWithJfif(jfifUnit, jfifDensity, jfifDensity);
  // The length at bytes 4 and 5 counts from byte 4, so a length of 16 ends the segment at byte 20.
  // The casts keep bytes above 127 from turning negative.
  const size_t jfifEnd = 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5]));
  return jpeg.substr(0, keepJfif ? jfifEnd : 2) + exif + jpeg.substr(jfifEnd);
}

// A bilevel TIFF page with these resolution fields (a unit of 0 writes none).
std::string tiffWith(uint16_t unit, float x, float y) {
  TiffBuffer buffer;
  {
    // The inner block destroys the handle before the bytes are returned, while the buffer it
    // writes to still exists.
    TiffHandle tif = openTiff(&buffer, "w");
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 8u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8u);
    if (unit) {
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
      TIFFSetField(t, TIFFTAG_XRESOLUTION, x);
      TIFFSetField(t, TIFFTAG_YRESOLUTION, y);
    }
    // Sixteen pixels of one bit are 2 bytes a row, and 8 rows fill the single strip with 16 bytes.
    const std::string strip(16, '\0');
    TIFFWriteEncodedStrip(t, 0, const_cast<char*>(strip.data()), static_cast<tmsize_t>(strip.size()));
    TIFFWriteDirectory(t);
  }
  return buffer.bytes;
}

std::string pcxWith(uint16_t x, uint16_t y) {
  std::string pcx = writePcx(readPng(samples::png(kNone)));
  // PCX stores its numbers low byte first, unlike the JPEG fields above: 300 is written as 2C 01.
  pcx[12] = static_cast<char>(x & 0xFF), pcx[13] = static_cast<char>(x >> 8);
  pcx[14] = static_cast<char>(y & 0xFF), pcx[15] = static_cast<char>(y >> 8);
  return pcx;
}

TEST(ResolutionTest, EveryReaderTakesTheResolutionItsFileNames) {
  struct Case {
    const char* what;
    std::string file;
    double x, y;
  } cases[] = {
      {"PNG, 100 dpi in pixels per metre", samples::png(kSmall), 100, 100},
      {"PNG, 72 dpi (2835 pixels per metre)", pngWithPhys(2835, 2835, 1), 72, 72},
      {"PNG, 200 x 100 dpi", pngWithPhys(7874, 3937, 1), 200, 100},
      {"PNG, pixels per metre of no whole dpi", pngWithPhys(4000, 4000, 1), 101.6, 101.6},
      {"PNG, aspect ratio only", pngWithPhys(3937, 3937, 0), 200, 200},
      {"PNG without pHYs", samples::png(kNone), 200, 200},
      {"JPEG, JFIF 100 dots per inch", samples::jpeg(kSmall), 100, 100},
      {"JPEG, JFIF 40 dots per centimetre", jpegWithJfif(2, 40, 40), 101.6, 101.6},
      {"JPEG, JFIF 300 x 150 dots per inch", jpegWithJfif(1, 300, 150), 300, 150},
      {"JPEG, JFIF aspect ratio only", jpegWithJfif(0, 1, 1), 200, 200},
      {"JPEG, EXIF 300 dpi, no JFIF", jpegWithExif(exifSegment(300, 300, 2), false), 300, 300},
      {"JPEG, EXIF 118 dots per centimetre", jpegWithExif(exifSegment(118, 118, 3), false), 299.72, 299.72},
      {"JPEG, EXIF without a unit: aspect only", jpegWithExif(exifSegment(300, 300, 1), false), 200, 200},
      {"JPEG, JFIF aspect ratio and EXIF 150 dpi", jpegWithExif(exifSegment(150, 150, 2), true), 150, 150},
      {"JPEG, JFIF 100 dpi before EXIF 150 dpi", jpegWithExif(exifSegment(150, 150, 2), true, 1, 100), 100, 100},
      {"JPEG without density", samples::jpeg(kNone), 200, 200},
      {"TIFF, 100 dpi", tiffWith(RESUNIT_INCH, 100, 100), 100, 100},
      {"TIFF, 40 dots per centimetre", tiffWith(RESUNIT_CENTIMETER, 40, 40), 101.6, 101.6},
      {"TIFF, aspect ratio only", tiffWith(RESUNIT_NONE, 1, 1), 200, 200},
      {"TIFF without resolution", tiffWith(0, 0, 0), 200, 200},
      {"PCX, 100 dpi", pcxWith(100, 100), 100, 100},
      {"PCX, 300 x 150 dpi", pcxWith(300, 150), 300, 150},
      {"PCX without resolution", pcxWith(0, 0), 200, 200},
  };
  // The reader must settle near-whole values: 2835 pixels per metre is 72.009 dpi, outside the
  // tolerance of 72, while 118 per centimetre must stay 299.72.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Raster> pages = readImage(c.file);
    // A wrong page count ends the whole test here, since pages[0] may not exist. The density
    // checks below let the remaining cases run.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].xDpi, c.x, 1e-3);
    EXPECT_NEAR(pages[0].yDpi, c.y, 1e-3);
  }
}

}  // namespace
}  // namespace img

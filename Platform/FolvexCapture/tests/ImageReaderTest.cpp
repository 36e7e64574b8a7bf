// The image readers on samples of every kind: what each page becomes, and a
// rendering of the written PDF by poppler compared with the sample's picture.
#include "Platform/FolvexCapture/ImageReader.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <tiffio.h>

#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace folvex {
namespace {

using samples::Geometry;
using samples::TiffCoding;

struct Sample {
  const char* name;
  std::string bytes;
  int pages;
  ImageFilter filter;
  ColorSpace color;
  int bits;
  double dpi;
  int width = 160;
};

// A PCX of the sample picture, written by the imaging layer.
std::string pcx(img::Pixels pixels, const Geometry& g) {
  const img::Raster colour = img::readImage(samples::tiff(1, TiffCoding::Rgb, g))[0];
  return img::writePcx(pixels == img::Pixels::Bilevel ? img::toBilevel(colour)
                       : pixels == img::Pixels::Gray  ? img::toGray(img::readImage(samples::tiff(1, TiffCoding::Gray, g))[0])
                                                      : colour);
}

std::vector<Sample> allSamples() {
  Geometry g;                          // 160 x 120 at 200 dpi
  Geometry g300{160, 120, 300};
  Geometry none{160, 120, 0};
  return {
      {"tiff-g4-3pages", samples::tiff(3, TiffCoding::Group4, g300), 3, ImageFilter::Ccitt, ColorSpace::Gray, 1, 300},
      {"tiff-g3", samples::tiff(1, TiffCoding::Group3, g), 1, ImageFilter::Ccitt, ColorSpace::Gray, 1, 200},
      {"tiff-g3-2d", samples::tiff(2, TiffCoding::Group3TwoD, g), 2, ImageFilter::Flate, ColorSpace::Gray, 1, 200},
      {"tiff-packbits", samples::tiff(1, TiffCoding::Packbits, none), 1, ImageFilter::Flate, ColorSpace::Gray, 1, 200},
      {"tiff-gray", samples::tiff(1, TiffCoding::Gray, g), 1, ImageFilter::Flate, ColorSpace::Gray, 8, 200},
      {"tiff-rgb", samples::tiff(2, TiffCoding::Rgb, g), 2, ImageFilter::Flate, ColorSpace::Rgb, 8, 200},
      {"jpeg-color", samples::jpeg(g300), 1, ImageFilter::Dct, ColorSpace::Rgb, 8, 300},
      {"jpeg-gray-nodpi", samples::jpeg(none, false), 1, ImageFilter::Dct, ColorSpace::Gray, 8, 200},
      {"png", samples::png(g300), 1, ImageFilter::Flate, ColorSpace::Rgb, 8, 300},
      {"png-nodpi", samples::png(none), 1, ImageFilter::Flate, ColorSpace::Rgb, 8, 200},
      {"png-alpha", samples::png(g, true), 1, ImageFilter::Flate, ColorSpace::Rgb, 8, 200},
      {"bmp-24", samples::bmp(Geometry{161, 120, 96}), 1, ImageFilter::Flate, ColorSpace::Rgb, 8, 96, 161},
      {"bmp-8", samples::bmp(g, 8), 1, ImageFilter::Flate, ColorSpace::Gray, 8, 200},
      {"bmp-4", samples::bmp(Geometry{163, 120, 300}, 4), 1, ImageFilter::Flate, ColorSpace::Gray, 8, 300, 163},
      {"bmp-1-nodpi", samples::bmp(Geometry{165, 120, 0}, 1), 1, ImageFilter::Flate, ColorSpace::Gray, 8, 200, 165},
      // Scanners write fax pages in strips of a few rows: each strip keeps its data.
      {"tiff-g4-strips", samples::tiff(2, TiffCoding::Group4, Geometry{160, 120, 300, 16}), 2, ImageFilter::Ccitt,
       ColorSpace::Gray, 1, 300},
      {"tiff-g3-strips", samples::tiff(1, TiffCoding::Group3, Geometry{160, 120, 200, 50}), 1, ImageFilter::Ccitt,
       ColorSpace::Gray, 1, 200},
      {"pcx-bilevel", pcx(img::Pixels::Bilevel, g300), 1, ImageFilter::Flate, ColorSpace::Gray, 1, 300},
      {"pcx-grey", pcx(img::Pixels::Gray, g), 1, ImageFilter::Flate, ColorSpace::Gray, 8, 200},
      {"pcx-rgb", pcx(img::Pixels::Rgb, g), 1, ImageFilter::Flate, ColorSpace::Rgb, 8, 200},
  };
}

TEST(ImageReaderTest, FaxStripsAreKeptAsTheyAre) {
  const std::string g4 = samples::tiff(1, TiffCoding::Group4, Geometry{160, 120, 200, 16});
  const PageImage page = readPageImages(g4)[0];
  ASSERT_EQ(page.strips.size(), 8u);  // 7 strips of 16 rows and one of 8
  EXPECT_EQ(page.strips.back().rows, 8);
  // The first strip's bytes are the file's own.
  EXPECT_NE(g4.find(page.strips[0].data), std::string::npos);
  EXPECT_TRUE(readPageImages(samples::tiff(1, TiffCoding::Group4))[0].strips.empty());
}

TEST(ImageReaderTest, EveryKindBecomesPagesOfTheRightFormAndRendersAsTheSample) {
  for (const Sample& s : allSamples()) {
    SCOPED_TRACE(s.name);
    std::vector<PageImage> pages = readPageImages(s.bytes);
    ASSERT_EQ(static_cast<int>(pages.size()), s.pages);
    PdfWriter doc;
    for (size_t i = 0; i < pages.size(); ++i) {
      const PageImage& p = pages[i];
      EXPECT_EQ(p.filter, s.filter);
      EXPECT_EQ(p.colorSpace, s.color);
      EXPECT_EQ(p.bitsPerComponent, s.bits);
      EXPECT_NEAR(p.xDpi, s.dpi, 0.1);
      EXPECT_NEAR(p.yDpi, s.dpi, 0.1);
      EXPECT_EQ(p.height, 120);
      EXPECT_EQ(p.width, s.width - (s.name[0] == 't' ? static_cast<int>(i) : 0));  // TIFF pages narrow
      doc.addPage(p);
    }
    std::string path = sys::joinPath(sys::tempFolder(), std::string(s.name) + ".pdf");
    doc.write(path);
    ASSERT_TRUE(test::checkStructure(sys::readFile(path)));
    if (!test::toolInstalled("pdftoppm") || !test::toolInstalled("qpdf")) continue;
    EXPECT_TRUE(test::qpdfAccepts(path));
    // Rendered at the image's own resolution, a page has the image's pixels (the
    // renderer may round a fraction of a point up to one more pixel).
    test::Raster r = test::renderPage(path, s.pages, static_cast<int>(s.dpi + 0.5));
    const PageImage& last = pages.back();
    ASSERT_NEAR(r.width, last.width, 1);
    ASSERT_NEAR(r.height, last.height, 1);
    Geometry picture{last.width, last.height, 0};
    for (auto [x, y] : {std::pair{5, 5}, {last.width / 2 - 3, last.height / 2 - 3}, {last.width / 2 + 3, 5},
                        {5, last.height / 2 + 3}, {last.width - 5, last.height - 5}}) {
      bool dark = r.at(x, y) < 128;
      EXPECT_EQ(dark, samples::isDark(picture, x, y)) << "pixel " << x << "," << y << " = " << int(r.at(x, y));
    }
  }
}

int errorOf(const std::string& bytes) {
  try {
    readPageImages(bytes);
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.source(), kServerSource);
    return e.number();
  }
  return 0;
}

// A 24-bit BMP header claiming `w` x `h` pixels, with `dataOffset` and no pixels.
std::string bmpHeader(int32_t w, int32_t h, uint32_t dataOffset = 54, uint32_t compression = 0) {
  std::string s = samples::bmp(Geometry{4, 4, 0}).substr(0, 54);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(10, dataOffset);
  put(18, static_cast<uint32_t>(w));
  put(22, static_cast<uint32_t>(h));
  put(30, compression);
  return s;
}

// A little-endian TIFF whose first page's tag `tag` (one inline LONG) says `value`.
std::string patchTiffTag(std::string tiff, uint16_t tag, uint32_t value) {
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(tiff[at + i]);
    return v;
  };
  size_t ifd = le(4, 4);
  for (uint32_t i = 0, n = le(ifd, 2); i < n; ++i) {
    size_t entry = ifd + 2 + i * 12;
    if (le(entry, 2) != tag) continue;
    for (int b = 0; b < 4; ++b) tiff[entry + 8 + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
  }
  return tiff;
}

// The file with the bytes after its header overwritten (the first strip's data).
std::string damagedData(std::string tiff) {
  for (size_t i = 8; i < 72 && i < tiff.size(); ++i) tiff[i] = static_cast<char>(0xA5);
  return tiff;
}

// A PNG whose header declares another size (its CRC made right again).
std::string pngOfSize(std::string png, uint32_t width, uint32_t height) {
  auto put32 = [&](size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) png[at + b] = static_cast<char>((v >> (24 - 8 * b)) & 0xFF);
  };
  put32(16, width);
  put32(20, height);
  put32(29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

TEST(ImageReaderTest, DamagedOrUnknownFilesGiveTheServersCodes) {
  std::string jpeg = samples::jpeg();
  std::string tiff = samples::tiff(2, TiffCoding::Gray);
  std::string png = samples::png();
  struct Case {
    const char* name;
    std::string bytes;
    int32_t code;
  } cases[] = {
      {"text file", "hello, world", code::BadFileType},
      {"empty file", "", code::BadFileType},
      {"truncated jpeg", jpeg.substr(0, jpeg.size() / 3), code::FileCorrupt},
      {"jpeg header only", jpeg.substr(0, 4), code::FileCorrupt},
      {"truncated tiff", tiff.substr(0, 8), code::FileCorrupt},
      {"fax strip longer than the file",
       patchTiffTag(samples::tiff(1, TiffCoding::Group4), TIFFTAG_STRIPBYTECOUNTS, 0x7FFFFFF0u), code::FileCorrupt},
      {"truncated png", png.substr(0, png.size() / 2), code::FileCorrupt},
      {"bmp data beyond the file", bmpHeader(100, 100), code::FileCorrupt},
      {"bmp data offset beyond the file", bmpHeader(4, 4, 0xFFFFFFF0u), code::FileCorrupt},
      {"bmp too large", bmpHeader(100000, 100000), code::ImageSize},
      {"bmp without pixels", bmpHeader(0, 4), code::ImageSize},
      {"bmp most negative height", bmpHeader(4, INT32_MIN), code::ImageSize},
      {"bmp compressed", bmpHeader(4, 4, 54, 1), code::BadFileType},
      // Damage a decoder reads past with a warning is damage all the same.
      {"jpeg ending early", jpeg.substr(0, jpeg.size() - 2), code::FileCorrupt},
      {"tiff samples damaged", damagedData(tiff), code::FileCorrupt},
      {"tiff colours no reader takes", patchTiffTag(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED), code::ImageColors},
      // A header that declares far more than the file's data could hold.
      {"tiff declared beyond its data",
       patchTiffTag(patchTiffTag(tiff, TIFFTAG_IMAGEWIDTH, 8000), TIFFTAG_IMAGELENGTH, 8000), code::FileCorrupt},
      {"png declared beyond its data", pngOfSize(png, 8000, 8000), code::FileCorrupt},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.bytes), c.code) << c.name;
}

}  // namespace
}  // namespace folvex

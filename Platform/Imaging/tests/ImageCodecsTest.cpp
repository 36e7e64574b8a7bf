// Pages written and read again in every format, and damaged input refused.
#include "Platform/Imaging/ImageCodecs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Imaging/TiffMemory.h"
#include "Platform/Imaging/tests/DamagedTiff.h"
#include "Platform/Imaging/tests/HandMadeTiff.h"
#include "Platform/Runtime/Error.h"

// The largest single allocation made while `watching` is set: a reader must not
// take memory for what a header declares before its data can hold it.
namespace {
thread_local bool watching = false;
thread_local size_t largest = 0;
}  // namespace

void* operator new(size_t n) {
  if (watching && n > largest) largest = n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace img {
namespace {

namespace samples = folvex::samples;

bool black(const Raster& page, int x, int y) {
  const auto* row = reinterpret_cast<const unsigned char*>(page.data.data()) + page.rowBytes() * y;
  switch (page.pixels) {
    case Pixels::Bilevel: return row[x / 8] & (0x80u >> (x % 8));
    case Pixels::Gray: return row[x] < 128;
    case Pixels::Rgb: return row[x * 3] < 128;
  }
  return false;
}

// The sample picture: a dark top-left quarter on a light page.
void expectPicture(const Raster& page, const samples::Geometry& g = {}) {
  ASSERT_EQ(page.width, g.width);
  ASSERT_EQ(page.height, g.height);
  for (auto [x, y] : {std::pair{2, 2}, {g.width / 2 - 2, g.height / 2 - 2}}) EXPECT_TRUE(black(page, x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{g.width / 2 + 1, 2}, {2, g.height / 2 + 1}, {g.width - 1, g.height - 1}})
    EXPECT_FALSE(black(page, x, y)) << x << "," << y;
}

int raisedNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(ImageCodecsTest, EverySourceKindReadsAsItsPixels) {
  struct Case {
    const char* name;
    std::string bytes;
    Pixels pixels;
    size_t pages;
  } cases[] = {
      {"G4", samples::tiff(1, samples::TiffCoding::Group4), Pixels::Bilevel, 1},
      {"G3", samples::tiff(1, samples::TiffCoding::Group3), Pixels::Bilevel, 1},
      {"PackBits", samples::tiff(1, samples::TiffCoding::Packbits), Pixels::Bilevel, 1},
      {"grey TIFF", samples::tiff(1, samples::TiffCoding::Gray), Pixels::Gray, 1},
      {"colour TIFF, 3 pages", samples::tiff(3, samples::TiffCoding::Rgb), Pixels::Rgb, 3},
      {"JPEG", samples::jpeg(), Pixels::Rgb, 1},
      {"grey JPEG", samples::jpeg({}, false), Pixels::Gray, 1},
      {"PNG", samples::png(), Pixels::Rgb, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Raster> pages = readImage(c.bytes);
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_EQ(pages[0].pixels, c.pixels);
    EXPECT_DOUBLE_EQ(pages[0].xDpi, 200.0);
    expectPicture(pages[0]);
  }
}

TEST(ImageCodecsTest, WrittenPagesReadBackTheSame) {
  const samples::Geometry odd{157, 61, 300};  // a width that is no whole number of bytes
  const Raster colour = readImage(samples::tiff(1, samples::TiffCoding::Rgb, odd))[0];
  const Raster grey = readImage(samples::tiff(1, samples::TiffCoding::Gray, odd))[0];
  const Raster bilevel = toBilevel(colour);

  for (const Raster& page : {bilevel, grey, colour}) {
    SCOPED_TRACE(static_cast<int>(page.pixels));
    const Raster pcx = readPcx(writePcx(page));
    EXPECT_EQ(pcx.pixels, page.pixels);
    EXPECT_EQ(pcx.data, page.data);  // lossless
    EXPECT_DOUBLE_EQ(pcx.xDpi, 300.0);
    const std::vector<Raster> g4 = readTiff(writeTiffG4({page, page}));
    ASSERT_EQ(g4.size(), 2u);
    EXPECT_EQ(g4[1].pixels, Pixels::Bilevel);
    EXPECT_EQ(g4[1].data, bilevel.data);
    const Raster jpeg = readJpeg(writeJpeg(page));
    EXPECT_EQ(jpeg.pixels, page.pixels == Pixels::Rgb ? Pixels::Rgb : Pixels::Gray);
    expectPicture(jpeg, odd);
  }
}

// A read TIFF may name resolutions far beyond the 16-bit fields of JPEG and PCX.
TEST(ImageCodecsTest, WrittenResolutionsAreHeldToTheirField) {
  Raster page;
  page.width = 8;
  page.height = 8;
  page.data.assign(64, '\x80');
  page.xDpi = 2.7e7;
  page.yDpi = 70000;
  for (const Raster& back : {readJpeg(writeJpeg(page)), readPcx(writePcx(page))}) {
    EXPECT_DOUBLE_EQ(back.xDpi, 65535.0);
    EXPECT_DOUBLE_EQ(back.yDpi, 65535.0);
  }
}

// Grey pages whose white is zero read as grey whose black is zero, and a grey strip
// whose data ends early is refused, as the conversion server refuses it.
TEST(ImageCodecsTest, GreyTiffStripsReadInTheFilesMeaningOfZero) {
  auto greyTiff = [](uint16_t photometric, uint16_t compression, const std::string& rows) {
    TiffBuffer buffer;
    {
      TiffHandle tif = openTiff(&buffer, "w");
      TIFF* t = tif.get();
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4u);
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows.size() / 4));
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);  // a strip a row
      for (uint32_t y = 0; y < rows.size() / 4; ++y) {
        std::string row = rows.substr(y * 4, 4);
        TIFFWriteEncodedStrip(t, y, row.data(), 4);
      }
      TIFFWriteDirectory(t);
    }
    return buffer.bytes;
  };
  const std::string rows("\x00\x40\xC0\xFF\x10\x20\x30\x40", 8);
  const Raster black = readImage(greyTiff(PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, rows))[0];
  EXPECT_EQ(black.pixels, Pixels::Gray);
  EXPECT_EQ(black.data, rows);
  const Raster white = readImage(greyTiff(PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, rows))[0];
  EXPECT_EQ(white.data, std::string("\xFF\xBF\x3F\x00\xEF\xDF\xCF\xBF", 8));

  const std::string lzw = greyTiff(PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, std::string(4 * 64, '\x55'));
  EXPECT_EQ(readImage(lzw)[0].data, std::string(4 * 64, '\x55'));
  // The last row's strip begins with a code LZW cannot have there.
  std::string damaged = lzw;
  TiffBuffer file{lzw};
  TiffHandle tif = openTiff(&file, "r");
  uint64_t* offsets = nullptr;
  TIFFGetField(tif.get(), TIFFTAG_STRIPOFFSETS, &offsets);
  damaged[offsets[63]] = '\xFF';
  damaged[offsets[63] + 1] = '\xFF';
  EXPECT_EQ(raisedNumber([&] { readImage(damaged); }), rt::err::InvalidCall);
  EXPECT_NE(raisedNumber([&] { folvex::readPageImages(damaged); }), 0) << "refused at release too";
}

// A Group 4 TIFF as this writes it: one strip a page, white is zero.
// Every byte value, alone and in runs longer than one code holds.
TEST(ImageCodecsTest, PcxKeepsEveryByteValue) {
  Raster page;
  page.width = 300;
  page.height = 3;
  for (int i = 0; i < 256; ++i) page.data += static_cast<char>(i);
  page.data += std::string(644, '\xC5');
  EXPECT_EQ(readPcx(writePcx(page)).data, page.data);
}

TEST(ImageCodecsTest, TheTiffIsGroupFourInOneStrip) {
  TiffBuffer file{writeTiffG4({readJpeg(samples::jpeg())})};
  TiffHandle tif = openTiff(&file, "r");
  ASSERT_TRUE(tif);
  uint16_t compression = 0, photometric = 9;
  TIFFGetField(tif.get(), TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
  EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
  EXPECT_EQ(TIFFNumberOfStrips(tif.get()), 1u);
}

// A 16-colour PCX holds one bit of each of four planes a pixel: its lines are
// shorter than its width in bytes.
TEST(ImageCodecsTest, SixteenColourPcxReadsItsPlanes) {
  std::string pcx(128, '\0');
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1, pcx[8] = 63, pcx[65] = 4, pcx[66] = 8;
  pcx[16 + 45] = pcx[16 + 46] = pcx[16 + 47] = '\xFF';  // index 15 white, 0 black
  pcx += std::string(32, '\xAA');                       // 64 pixels: white, black, ...
  const Raster page = readPcx(pcx);
  ASSERT_EQ(page.width, 64);
  ASSERT_EQ(page.pixels, Pixels::Rgb);
  EXPECT_EQ(page.data.substr(0, 6), std::string("\xFF\xFF\xFF\0\0\0", 6));
  EXPECT_EQ(page.data.substr(63 * 3), std::string(3, '\0'));
}

// 40 x 65536 pixels in three planes of 65535 bytes a line, from a few bytes.
TEST(ImageCodecsTest, PcxDeclaringMoreThanItsDataIsRefusedUpFront) {
  std::string pcx(128, '\0');
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 39, pcx[10] = pcx[11] = '\xFF', pcx[65] = 3;
  pcx[66] = pcx[67] = '\xFF';
  pcx += std::string(24, '\xFF');
  watching = true;
  largest = 0;
  EXPECT_EQ(raisedNumber([&] { readPcx(pcx); }), rt::err::InvalidCall);
  watching = false;
  EXPECT_LT(largest, size_t{1} << 20);
}

// Found by imaging_fuzz: 211 x 35102 pixels of 2049 samples each, declared by an
// LZW TIFF of 324 bytes (libtiff's colour reader took a 15 GB strip buffer for it).
TEST(ImageCodecsTest, TiffDeclaringMoreThanItsDataIsRefusedUpFront) {
  const std::string tiff(
      "\x49\x49\x2A\x00\x82\x00\x00\x00\x80\x05\x20\x50\x38\x24\x16\x0A"
      "\xEB\x84\x42\x61\x50\xB8\x5C\x1A\x1D\x0E\x86\x44\x62\x30\xF8\xA4"
      "\x4F\x25\x17\x78\xC5\x62\xB1\x88\xC4\x6A\x29\x1C\x8B\xC7\xA1\xF2"
      "\x08\x94\x8A\x21\x24\x86\x49\xA0\xD2\x89\x4C\xAA\x09\x2C\x86\xCB"
      "\xA2\xD3\x4D\x4D\x00\x2A\x34\x9A\xCD\xA7\x10\x89\xB4\xDE\x77\x3D"
      "\x0A\x4E\xDD\x74\x0A\x15\x16\x77\x01\x80\x3A\xE0\x50\x38\x24\x16"
      "\x0D\x07\x84\x42\x61\x50\xB8\x64\x36\x1D\x0F\x88\x44\x51\xA4\x38"
      "\x62\x17\x2D\x56\x8C\x46\x63\x51\xB8\xE4\x76\x3D\x1F\x90\x48\x20"
      "\x20\x00\x0D\x00\x00\x01\x03\x00\x01\x00\x00\x00\xD3\x00\x00\x00"
      "\x01\x01\x03\x00\x01\x00\x00\x00\x1E\x89\x00\x00\x02\x01\x03\x00"
      "\x01\x00\x00\x00\x08\x00\x00\x00\x03\x01\x03\x00\x01\x00\x00\x00"
      "\x05\x00\x00\x00\x06\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00"
      "\x11\x01\x04\x00\x02\x00\x00\x00\x34\x01\x00\x00\x15\x01\x03\x00"
      "\x01\x00\x00\x00\x01\x08\x00\x00\xE8\xFE\x03\x00\x01\x00\x00\x00"
      "\x10\x00\x00\x00\x17\x01\x03\x00\x02\x00\x00\x00\x51\x00\x28\x00"
      "\x1A\xFA\x00\x00\x01\x00\x00\x00\x24\x01\x00\x00\x1B\x01\x04\xFE"
      "\x01\x00\x00\x00\x2C\x01\x00\x00\x1C\x01\x03\x00\x01\x00\x00\x00"
      "\x01\x00\x00\x00\x28\x01\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00"
      "\x00\x00\x00\x00\x01\x00\x7F\xFC\x30\xE5\xC8\xF7\xC8\x00\x00\x00"
      "\x01\x00\x00\x00\xC8\x00\x00\x00\x01\x00\x00\x00\x08\x00\x00\x00"
      "\x59\x00\x00\x00",
      324);
  try {
    readImage(tiff);
    FAIL() << "read";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::InvalidCall);
    EXPECT_NE(e.description().find("beyond its data"), std::string::npos) << e.description();
  }
}

// A blank fax row codes as one bit whatever its width: a page of one row 2^26
// pixels wide is a byte of data. The conversion's reader checks it without a row's
// buffer or a table of the width's size.
TEST(ImageCodecsTest, AFaxPageFarWiderThanItsDataIsCheckedInTheMemoryItsDataNeeds) {
  const std::string tiff = test::sharedStripTiff(1, uint32_t{1} << 26, 1, 4, std::string("\x80", 1));
  watching = true;
  largest = 0;
  const std::vector<folvex::PageImage> pages = folvex::readPageImages(tiff);
  watching = false;
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].filter, folvex::ImageFilter::Ccitt);
  EXPECT_LT(largest, size_t{1} << 16);
}

// A few kilobytes declaring pages of gigabytes: the tally reads the directories
// only, and the pages are decoded one at a time.
TEST(ImageCodecsTest, PagesAndPixelsAreCountedFromTheHeadersBeforeAnyPageIsDecoded) {
  const std::string blank = test::blankGroup4(8192);
  struct Case {
    const char* what;
    std::string file;
    PageTally tally;
    std::string refused;  // checkDocumentBounds's text; empty: within the bounds
  } cases[] = {
      {"65 of the largest pages", test::sharedStripTiff(65, 8192, 8192, 4, blank), {65, int64_t{65} << 26},
       "the file's pages hold more than 4294967296 pixels together, the most one document may hold"},
      {"64 of them: the bound itself", test::sharedStripTiff(64, 8192, 8192, 4, blank), {64, int64_t{1} << 32}, ""},
      {"2001 pages", test::sharedStripTiff(2001, 8, 8, 1, std::string(8, '\0')), {2001, 2001 * 64},
       "the file holds more than 2000 pages, the most one document may hold"},
      // Counting stops past the bound: a chain of 5000 directories is not walked to its end.
      {"5000 pages", test::sharedStripTiff(5000, 8, 8, 1, std::string(8, '\0')), {2001, 2001 * 64},
       "the file holds more than 2000 pages, the most one document may hold"},
      {"a JPEG", samples::jpeg({300, 200}), {1, 60000}, ""},
      {"a PNG", samples::png({300, 200}), {1, 60000}, ""},
      {"a PCX", writePcx(readPng(samples::png({300, 200}))), {1, 60000}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    watching = true;
    largest = 0;
    const PageTally tally = tallyPages(c.file);
    watching = false;
    EXPECT_LT(largest, c.file.size() + (size_t{1} << 16)) << "a page was decoded";
    EXPECT_EQ(tally.pages, c.tally.pages);
    EXPECT_EQ(tally.pixels, c.tally.pixels);
    try {
      checkDocumentBounds(tally);
      EXPECT_EQ(c.refused, "");
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), rt::err::InvalidCall);
      EXPECT_EQ(e.description(), c.refused);
    }
  }

  // Decoded one page at a time.
  const std::string threePages = test::sharedStripTiff(3, 2048, 2048, 4, test::blankGroup4(2048));
  int pages = 0;
  forEachPage(threePages, [&](Raster&& page) {
    ++pages;
    EXPECT_EQ(page.data.size(), size_t{256} * 2048);
    EXPECT_EQ(page.data.find_first_not_of('\0'), std::string::npos) << "a blank page";
  });
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(readImage(threePages).size(), 3u);
}

// What a reader raised: its number and description; none when it raised nothing.
std::pair<int, std::string> raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return {e.number(), e.description()};
  }
  return {0, ""};
}

// A Group 4 strip cut short with its byte count made to match, as the runner's
// import and the conversion (both engines' reader) take it. Cut far short, the
// declared size against the data refuses it before any buffer is taken; a letter
// page cut to a third holds more than a blank page of its rows needs, and decoding
// the strip to its end finds where it breaks off (libtiff only warns of that).
// A blank page whose data codes every row but lacks the end-of-block mark is whole.
TEST(ImageCodecsTest, AGroupFourStripCutShortIsRefusedByTheImportAndTheConversion) {
  const std::string blank = test::blankGroup4(2200);
  auto blankCut = [&](size_t keep) { return test::sharedStripTiff(1, 1728, 2200, 4, blank.substr(0, keep)); };
  struct Case {
    const char* what;
    std::string tiff;
    std::string why;  // the import's words (a prefix); empty: read whole
  } cases[] = {
      {"blank whole", blankCut(blank.size()), ""},
      {"blank cut to the least a page of 2200 rows can code in", blankCut(275), ""},
      {"blank cut below it", blankCut(274), "The image cannot be read: TIFF declared size beyond its data"},
      {"blank cut to 10 bytes", blankCut(10), "The image cannot be read: TIFF declared size beyond its data"},
      {"letter page whole", writeTiffG4({test::letterPage()}), ""},
      {"letter page cut to a third", test::letterPageCutToAThird(),
       "The image cannot be read: TIFF page 1 is damaged: Premature EOF at line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [number, why] = raised([&] { forEachPage(c.tiff, [](Raster&&) {}); });
    EXPECT_EQ(number, c.why.empty() ? 0 : 5);
    EXPECT_EQ(why.substr(0, c.why.size()), c.why);
    const auto [code, text] = raised([&] { folvex::readPageImages(c.tiff); });
    EXPECT_EQ(code, c.why.empty() ? 0 : 9065);
    if (c.why.find("page 1") != std::string::npos) {
      EXPECT_NE(text.find("(TIFF page 1 is damaged: Premature EOF at line "), std::string::npos) << text;
    }
    EXPECT_EQ(raisedNumber([&] { tallyPages(c.tiff); }), 0) << "the tally reads no strip";
  }
}

// A multi-page TIFF cut short: the directory before the cut names a next one past
// the file's end. The pages before it are not the file: import and conversion
// refuse it, naming the first page they cannot read.
TEST(ImageCodecsTest, AMultiPageTiffCutShortIsRefusedNotTakenAsItsFirstPages) {
  struct Case {
    double keep;
    std::string why;  // empty: read whole
  } cases[] = {
      {1.0, ""},
      {0.5, "TIFF page 3 is damaged: its directory lies beyond the file's end or cannot be read"},
      {1.0 / 3, "TIFF page 2 is damaged: its directory lies beyond the file's end or cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    const std::string tiff = test::fivePagesCutTo(c.keep);
    int pages = 0;
    const auto [number, why] = raised([&] { forEachPage(tiff, [&](Raster&&) { ++pages; }); });
    EXPECT_EQ(number, c.why.empty() ? 0 : 5);
    EXPECT_EQ(why, c.why.empty() ? "" : "The image cannot be read: " + c.why);
    if (c.why.empty()) {
      EXPECT_EQ(pages, 5);
    }
    const auto [code, text] = raised([&] { folvex::readPageImages(tiff); });
    EXPECT_EQ(code, c.why.empty() ? 0 : 9065);
    EXPECT_EQ(text, c.why.empty() ? "" : "The image file is damaged or cannot be decoded. (" + c.why + ")");
    EXPECT_EQ(isSinglePageTiffG4(tiff), false);
  }
}

TEST(ImageCodecsTest, PcxRunsAndPalettesOfOtherWriters) {
  // 4 x 2 pixels, 256 colours: runs (0xC4 = four times) and a literal above 0xC0
  // written as a run of one.
  std::string pcx(128, '\0');
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 3, pcx[10] = 1, pcx[65] = 1, pcx[66] = 4;
  pcx += std::string("\xC4\x01") + "\x02\x02\xC1\xC8\x02";
  pcx += '\x0C';
  std::string palette(768, '\0');
  palette[3] = '\xFF';  // index 1 red
  palette[6] = palette[7] = palette[8] = '\x80';
  palette[0xC8 * 3 + 2] = '\xFF';  // index 0xC8 blue
  pcx += palette;
  const Raster page = readImage(pcx)[0];
  ASSERT_EQ(page.pixels, Pixels::Rgb);
  EXPECT_EQ(page.data, std::string("\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0\0"
                                   "\x80\x80\x80\x80\x80\x80\0\0\xFF\x80\x80\x80",
                                   24));

  std::string shortData = pcx.substr(0, 130);
  EXPECT_EQ(raisedNumber([&] { readPcx(shortData); }), rt::err::InvalidCall);
  std::string huge = pcx;
  huge[8] = huge[9] = huge[10] = huge[11] = '\xFF';
  EXPECT_EQ(raisedNumber([&] { readPcx(huge); }), rt::err::InvalidCall);
}

TEST(ImageCodecsTest, DamagedInputIsRefused) {
  const std::string tiff = samples::tiff(1, samples::TiffCoding::Group4);
  for (const std::string& bytes : {std::string("not an image"), tiff.substr(0, 40), samples::jpeg().substr(0, 200),
                                   samples::png().substr(0, 60)}) {
    EXPECT_EQ(raisedNumber([&] { readImage(bytes); }), rt::err::InvalidCall);
  }
}

}  // namespace
}  // namespace img

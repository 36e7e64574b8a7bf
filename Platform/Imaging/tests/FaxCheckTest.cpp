// The walk over fax code words against libtiff's decoding of the same strips:
// whole pages of every kind are found whole, and on damaged ones the reader that
// uses the walk refuses exactly what libtiff's decoding refuses.
#include "Platform/Imaging/FaxCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Imaging/TiffMemory.h"
#include "Platform/Imaging/tests/DamagedTiff.h"
#include "Platform/Imaging/tests/HandMadeTiff.h"
#include "Platform/Runtime/Error.h"
#include "Samples/SamplePages/SamplePages.h"

namespace img {
namespace {

struct Coding {
  const char* what;
  uint16_t compression;
  uint32_t group3Options;
  uint32_t rowsPerStrip;  // 0: the page in one strip
};

const Coding kCodings[] = {
    {"Group 4 in one strip", COMPRESSION_CCITTFAX4, 0, 0},
    {"Group 4 a row a strip", COMPRESSION_CCITTFAX4, 0, 1},
    {"Group 4 in strips of 7 rows", COMPRESSION_CCITTFAX4, 0, 7},
    {"Group 4 in strips of 64 rows", COMPRESSION_CCITTFAX4, 0, 64},
    {"Group 3 in one strip", COMPRESSION_CCITTFAX3, 0, 0},
    {"Group 3 with fill bits", COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, 0},
    {"Group 3 in strips of 16 rows, fill bits", COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, 16},
};

// One page in `coding`, as libtiff's writer codes it.
std::string faxTiff(const Raster& page, const Coding& coding) {
  TiffBuffer buffer;
  {
    TiffHandle tif = openTiff(&buffer, "w");
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, coding.compression);
    if (coding.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, coding.group3Options);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip ? coding.rowsPerStrip : static_cast<uint32_t>(page.height));
    std::string row(page.rowBytes(), '\0');
    for (int32_t y = 0; y < page.height; ++y) {
      std::memcpy(row.data(), page.data.data() + static_cast<size_t>(y) * row.size(), row.size());
      EXPECT_GE(TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0), 0);
    }
    EXPECT_EQ(TIFFWriteDirectory(t), 1);
  }
  return buffer.bytes;
}

// What libtiff's decoding of every row finds wrong with the file's page; empty: nothing.
std::string libtiffDamage(const std::string& tiff) {
  TiffBuffer file{tiff};
  TiffHandle tif = openTiff(&file, "r");
  return tif ? decodeTiffRows(tif.get(), nullptr) : "no TIFF";
}

// Whether the walk finds every strip of the file's page whole.
bool walkFindsWhole(const std::string& tiff) {
  TiffBuffer file{tiff};
  TiffHandle tif = openTiff(&file, "r");
  TIFF* t = tif.get();
  const auto width = tiffField<uint32_t>(t, TIFFTAG_IMAGEWIDTH, 0);
  const auto height = tiffField<uint32_t>(t, TIFFTAG_IMAGELENGTH, 0);
  const auto perStrip = std::min(tiffField<uint32_t>(t, TIFFTAG_ROWSPERSTRIP, height), height);
  const FaxCoding coding = tiffField<uint16_t>(t, TIFFTAG_COMPRESSION, 0) == COMPRESSION_CCITTFAX4
                               ? FaxCoding::Group4
                               : FaxCoding::Group3OneD;
  uint64_t* counts = nullptr;
  TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts);
  for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
    std::string raw(static_cast<size_t>(counts[s]), '\0');
    const tmsize_t got = TIFFReadRawStrip(t, s, raw.data(), static_cast<tmsize_t>(raw.size()));
    raw.resize(static_cast<size_t>(std::max<tmsize_t>(0, got)));
    if (!faxRowsAreWhole(raw, coding, width, std::min(perStrip, height - s * perStrip))) return false;
  }
  return true;
}

// What the conversion's reader raised for the file; empty: it read it.
std::string readerRefusal(const std::string& tiff) {
  try {
    folvex::readPageImages(tiff);
  } catch (const rt::Error& e) {
    return e.description();
  }
  return {};
}

Raster blankPage(int32_t width, int32_t height, bool black) {
  Raster page;
  page.width = width;
  page.height = height;
  page.pixels = Pixels::Bilevel;
  page.data.assign(page.rowBytes() * height, black ? '\xFF' : '\0');
  return page;
}

// Rows of random runs, short ones and long ones, so that every run code is used:
// the terminating codes, the make-up codes of both colours and the shared ones,
// runs longer than the longest make-up, rows starting black and ending black.
Raster runsPage(int32_t width, int32_t height, uint32_t seed) {
  Raster page = blankPage(width, height, false);
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y) {
    char* row = page.data.data() + static_cast<size_t>(y) * page.rowBytes();
    const uint32_t longest = y % 3 == 0 ? 6000 : y % 3 == 1 ? 300 : 70;
    bool black = y % 5 == 0;
    for (int32_t x = 0; x < width;) {
      const int32_t run = std::min<int32_t>(1 + static_cast<int32_t>(random() % longest), width - x);
      for (int32_t i = x; black && i < x + run; ++i) row[i / 8] = static_cast<char>(row[i / 8] | (0x80 >> (i % 8)));
      x += run;
      black = !black;
    }
  }
  return page;
}

// The pages every coding is tried on: text, blank and black, random runs at two
// widths, one pixel wide.
const std::vector<std::pair<const char*, Raster>>& pages() {
  static const std::vector<std::pair<const char*, Raster>> all = {
      {"the sample invoice", samples::letterPage("INVOICE", {"INVOICE NO. 4243", "Net 30 days"}, 1, 1)},
      {"a fax-resolution letter page", test::letterPage()},
      {"a blank page", blankPage(2550, 3300, false)},
      {"a black page", blankPage(1728, 40, true)},
      {"random runs, a width of whole bytes", runsPage(6400, 300, 7)},
      {"random runs, an odd width", runsPage(1727, 300, 11)},
      {"one pixel wide", runsPage(1, 50, 3)},
  };
  return all;
}

TEST(FaxCheckTest, WholePagesOfEveryCodingAreFoundWholeAndReadAsTheirFaxData) {
  for (const auto& [what, page] : pages()) {
    for (const Coding& coding : kCodings) {
      SCOPED_TRACE(std::string(what) + ", " + coding.what);
      const std::string tiff = faxTiff(page, coding);
      ASSERT_EQ(libtiffDamage(tiff), "");
      EXPECT_TRUE(walkFindsWhole(tiff));
      const std::vector<folvex::PageImage> read = folvex::readPageImages(tiff);
      ASSERT_EQ(read.size(), 1u);
      EXPECT_EQ(read[0].filter, folvex::ImageFilter::Ccitt);
    }
  }
}

// A row coding one pixel more or less than the page, or more rows than a strip
// holds: the walk does not take the strip as whole.
TEST(FaxCheckTest, AStripCodedForAnotherWidthOrFewerRowsIsNotWhole) {
  const Raster page = test::letterPage();
  for (const Coding& coding : {kCodings[0], kCodings[4]}) {
    SCOPED_TRACE(coding.what);
    const std::string strip = test::firstStrip(faxTiff(page, coding));
    const FaxCoding kind = coding.compression == COMPRESSION_CCITTFAX4 ? FaxCoding::Group4 : FaxCoding::Group3OneD;
    EXPECT_TRUE(faxRowsAreWhole(strip, kind, 1728, 2200));
    EXPECT_FALSE(faxRowsAreWhole(strip, kind, 1727, 2200));
    EXPECT_FALSE(faxRowsAreWhole(strip, kind, 1729, 2200));
    EXPECT_FALSE(faxRowsAreWhole(strip, kind, 1728, 2300)) << "more rows than the data codes";
    EXPECT_FALSE(faxRowsAreWhole(strip.substr(0, strip.size() - 40), kind, 1728, 2200));
    EXPECT_FALSE(faxRowsAreWhole("", kind, 1728, 1));
  }
}

// Damage as it comes: strips cut short with their counts made to match, bits
// flipped, bytes overwritten, spans zeroed, on single- and many-strip pages of
// both codings. The reader refuses exactly what libtiff's decoding refuses, in
// libtiff's words; the walk never finds whole what libtiff refuses.
TEST(FaxCheckTest, OnDamagedStripsTheReaderRefusesWhatLibtiffRefusesAndNothingElse) {
  const Raster letter = test::letterPage();
  const Raster invoice = samples::letterPage("INVOICE", {"INVOICE NO. 4243"}, 1, 1);
  std::mt19937 random(4243);
  int refused = 0, taken = 0;
  auto check = [&](const std::string& tiff, const std::string& what) {
    SCOPED_TRACE(what);
    const std::string damage = libtiffDamage(tiff);
    if (walkFindsWhole(tiff)) {
      EXPECT_EQ(damage, "") << "the walk took as whole what libtiff refuses";
    }
    const std::string refusal = readerRefusal(tiff);
    EXPECT_EQ(refusal.empty(), damage.empty()) << refusal << " / " << damage;
    if (!damage.empty()) {
      EXPECT_NE(refusal.find("TIFF page 1 is damaged: " + damage), std::string::npos) << refusal;
    }
    ++(damage.empty() ? taken : refused);
  };
  for (const Coding& coding : {kCodings[0], kCodings[2], kCodings[4], kCodings[6]}) {
    for (const Raster* page : {&letter, &invoice}) {
      const std::string whole = faxTiff(*page, coding);
      if (coding.rowsPerStrip == 0) {  // cut short, the count made to match
        const std::string strip = test::firstStrip(whole);
        for (double keep : {0.999, 0.99, 0.9, 0.75, 0.5, 0.34}) {
          const auto size = static_cast<size_t>(static_cast<double>(strip.size()) * keep);
          check(test::sharedStripTiff(1, static_cast<uint32_t>(page->width), static_cast<uint32_t>(page->height),
                                      coding.compression, strip.substr(0, size)),
                std::string(coding.what) + ", cut to " + std::to_string(size) + " bytes");
        }
      }
      // The strips lie between the header and the directory, which stays whole.
      const size_t first = 8;
      uint32_t directory = 0;  // libtiff's writer puts it after the data, in the machine's byte order
      std::memcpy(&directory, whole.data() + 4, 4);
      const size_t last = directory > first ? directory : whole.size();
      for (int n = 0; n < 40; ++n) {
        std::string damaged = whole;
        const size_t at = first + random() % (last - first);
        std::string how;
        switch (n % 4) {
          case 0:
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
            how = "a bit flipped at ";
            break;
          case 1:
            damaged[at] = static_cast<char>(random());
            how = "a byte overwritten at ";
            break;
          case 2:
            for (size_t i = at; i < std::min(at + 6, last); ++i) damaged[i] = '\0';
            how = "six bytes zeroed at ";
            break;
          default:
            for (size_t i = at; i < std::min(at + 3, last); ++i) damaged[i] = static_cast<char>(random());
            how = "three bytes overwritten at ";
        }
        check(damaged, std::string(coding.what) + ", " + how + std::to_string(at));
      }
    }
  }
  // The table holds damage of both outcomes: libtiff refuses most, and reads past some.
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace img

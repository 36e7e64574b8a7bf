// The sample set: what each file is when read back as a scanner's output would be.
#include <gtest/gtest.h>

#include "Platform/Imaging/ImageCodecs.h"
#include "Samples/SamplePages/Glyphs.h"
#include "Samples/SamplePages/SamplePages.h"

namespace samples {
namespace {

// Counts the set bits of the raster, a set bit being ink, and divides by the pixel count. It reads
// whole bytes, so it only suits bilevel rasters, and set padding bits at a row's end would count
// too. A 2550 x 3300 page has 8,415,000 pixels.
double inkShare(const img::Raster& r) {
  size_t ink = 0;
  for (unsigned char b : r.data) ink += static_cast<size_t>(__builtin_popcount(b));
  return static_cast<double>(ink) / (static_cast<double>(r.width) * r.height);
}

TEST(SamplePagesTest, TheSetHoldsLetterPagesInGroup4PhotosAtTwoHundredDpiAndOneMultiPageTiff) {
  struct Expected {
    const char* name;
    img::ImageFormat format;
    size_t pages;
  };
  const Expected expected[] = {
      {"01-invoice.tif", img::ImageFormat::Tiff, 1},       {"02-invoice.tif", img::ImageFormat::Tiff, 1},
      {"03-site-photo.jpg", img::ImageFormat::Jpeg, 1},   {"04-delivery-note.tif", img::ImageFormat::Tiff, 1},
      {"05-statement.tif", img::ImageFormat::Tiff, 3},    {"06-site-photo.jpg", img::ImageFormat::Jpeg, 1},
  };
  const std::vector<SampleFile> files = samplePages();
  // This has to stop the test on a mismatch, because the loop indexes `expected` by the file's
  // position.
  ASSERT_EQ(files.size(), std::size(expected));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    EXPECT_EQ(files[i].name, expected[i].name);
    EXPECT_EQ(img::sniffFormat(files[i].bytes), expected[i].format);
    const std::vector<img::Raster> pages = img::readImage(files[i].bytes);
    ASSERT_EQ(pages.size(), expected[i].pages);
    for (const img::Raster& p : pages) {
      if (expected[i].format == img::ImageFormat::Tiff) {
        EXPECT_EQ(p.width, 2550);
        EXPECT_EQ(p.height, 3300);
        EXPECT_EQ(p.xDpi, 300);
        EXPECT_EQ(p.pixels, img::Pixels::Bilevel);
        // Text and rules, not a blank or a black page.
        EXPECT_GT(inkShare(p), 0.01);
        EXPECT_LT(inkShare(p), 0.2);
      } else {
        EXPECT_EQ(p.pixels, img::Pixels::Rgb);
        EXPECT_EQ(p.xDpi, 200);
        // 8 inches at 200 dpi.
        EXPECT_EQ(p.width, 1600);
      }
    }
    // Reading a page back does not show how it was coded, so the coding is asked for here. The
    // three-page statement is left out, as the check is for single pages.
    if (expected[i].pages == 1 && expected[i].format == img::ImageFormat::Tiff) {
      EXPECT_TRUE(img::isSinglePageTiffG4(files[i].bytes));
    }
  }
}

TEST(SamplePagesTest, TextIsDrawnDotByDotFromTheFont) {
  const img::Raster page = letterPage("I", {}, 1, 1);
  // The heading "I" at scale 12, top left at (300, 660): its top bar spans dots 1 to 3.
  auto inkAt = [&](int x, int y) {
    // The leftmost pixel is a byte's highest bit: x = 317 lies in byte 39, shifted right by 2.
    return (static_cast<unsigned char>(page.data[static_cast<size_t>(y) * page.rowBytes() + static_cast<size_t>(x / 8)]) >> (7 - x % 8)) & 1;
  };
  // The offset of 5 lands near the middle of a 12-pixel dot. x = 305 is in dot 0, 317 in dot 1 and
  // 353 in dot 4, so the bar is checked inside and on both sides.
  EXPECT_EQ(inkAt(300 + 5, 660 + 5), 0);
  EXPECT_EQ(inkAt(300 + 12 + 5, 660 + 5), 1);
  EXPECT_EQ(inkAt(300 + 48 + 5, 660 + 5), 0);
  // Wrapped in a string so that the characters are compared, not the pointers.
  EXPECT_EQ(std::string(glyphOf('a')), glyphOf('A'));
  EXPECT_EQ(glyphOf('~'), nullptr);
}

}  // namespace
}  // namespace samples

// The sample pages are drawn into rasters and written through the imaging layer's
// writers, so they are what a scanner would deliver: Group 4 fax data in the TIFF
// files, baseline JPEG with its resolution for the pictures. Everything is
// deterministic (the same bytes on every build).
#include "Samples/SamplePages/SamplePages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Samples/SamplePages/Glyphs.h"

namespace samples {
namespace {

constexpr int kLetterWidth = 2550;   // 8.5 inches at 300 dpi
constexpr int kLetterHeight = 3300;  // 11 inches
constexpr int kMargin = 300;         // one inch

// A bilevel canvas (1 = ink) on a raster.
class Canvas {
 public:
  explicit Canvas(img::Raster& r) : r_(r) {}
  void dot(int x, int y) {
    if (x < 0 || y < 0 || x >= r_.width || y >= r_.height) return;
    r_.data[static_cast<size_t>(y) * r_.rowBytes() + static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  }
  void box(int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) dot(i, j);
  }
  void frame(int x, int y, int w, int h, int t) {
    box(x, y, w, t);
    box(x, y + h - t, w, t);
    box(x, y, t, h);
    box(x + w - t, y, t, h);
  }
  // Text with its top left at (x, y), each dot `scale` pixels square; returns the width drawn.
  int text(int x, int y, const std::string& s, int scale) {
    const int advance = (kGlyphWidth + 1) * scale;
    for (size_t n = 0; n < s.size(); ++n) {
      const char* dots = glyphOf(s[n]);
      if (!dots) continue;
      for (int row = 0; row < kGlyphHeight; ++row)
        for (int col = 0; col < kGlyphWidth; ++col)
          if (dots[row * kGlyphWidth + col] == '#') box(x + static_cast<int>(n) * advance + col * scale, y + row * scale, scale, scale);
    }
    return static_cast<int>(s.size()) * advance;
  }

 private:
  img::Raster& r_;
};

img::Raster blankLetter() {
  img::Raster page;
  page.width = kLetterWidth;
  page.height = kLetterHeight;
  page.pixels = img::Pixels::Bilevel;
  page.xDpi = page.yDpi = 300;
  page.data.assign(page.rowBytes() * static_cast<size_t>(page.height), '\0');
  return page;
}

// A small deterministic generator for grain and speckles.
struct Noise {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

struct Document {
  std::string file;
  std::string heading;
  std::vector<std::string> lines;
};

const std::vector<std::string> kItems = {
    "PAPER A4 80G       10 BOXES     $ 42.50",  "TONER CARTRIDGE     2 UNITS     $118.00",
    "ENVELOPES C5        5 PACKS     $ 12.75",  "STAPLES 24/6       20 BOXES     $  9.60",
    "ARCHIVE FOLDERS    40 UNITS     $ 31.20",
};

std::vector<std::string> invoiceLines(int number) {
  return {"INVOICE NO. " + std::to_string(number), "DATE: 2026-03-" + std::to_string(10 + number % 20),
          "CUSTOMER: RIVERSIDE DENTAL GROUP", "TERMS: NET 30 DAYS", ""};
}

}  // namespace

img::Raster letterPage(const std::string& heading, const std::vector<std::string>& lines, int page, int pages) {
  img::Raster r = blankLetter();
  Canvas c(r);
  // Letterhead: a framed name block and a rule beneath it.
  c.frame(kMargin, kMargin, 900, 220, 8);
  c.text(kMargin + 40, kMargin + 40, "HARBOR LANE", 10);
  c.text(kMargin + 40, kMargin + 140, "OFFICE SUPPLIES", 6);
  c.text(kLetterWidth - kMargin - 700, kMargin + 40, "12 QUAY STREET", 5);
  c.text(kLetterWidth - kMargin - 700, kMargin + 100, "PORT ELLIS 4410", 5);
  c.text(kLetterWidth - kMargin - 700, kMargin + 160, "TEL 555-0142", 5);
  c.box(kMargin, kMargin + 280, kLetterWidth - 2 * kMargin, 6);

  c.text(kMargin, kMargin + 360, heading, 12);
  int y = kMargin + 520;
  for (const std::string& line : lines) {
    c.text(kMargin, y, line, 5);
    y += 60;
  }

  // The itemised table: a ruled grid with a header row.
  const int tableTop = y + 40;
  const int rowHeight = 80;
  const int tableWidth = kLetterWidth - 2 * kMargin;
  const int rows = static_cast<int>(kItems.size()) + 1;
  c.frame(kMargin, tableTop, tableWidth, rows * rowHeight + 4, 4);
  for (int i = 1; i < rows; ++i) c.box(kMargin, tableTop + i * rowHeight, tableWidth, i == 1 ? 4 : 2);
  c.text(kMargin + 30, tableTop + 22, "ITEM              QUANTITY      AMOUNT", 5);
  for (size_t i = 0; i < kItems.size(); ++i) c.text(kMargin + 30, tableTop + static_cast<int>(i + 1) * rowHeight + 22, kItems[i], 5);
  const int totalTop = tableTop + rows * rowHeight + 60;
  c.text(kLetterWidth - kMargin - 720, totalTop, "TOTAL  $214.05", 7);

  // Body text below the table, as a letter's paragraphs.
  y = totalTop + 160;
  const char* body[] = {"THANK YOU FOR YOUR ORDER. PLEASE QUOTE THE INVOICE NUMBER",
                        "WITH YOUR PAYMENT. GOODS REMAIN OUR PROPERTY UNTIL PAID",
                        "IN FULL. QUESTIONS: ACCOUNTS DESK, MONDAY TO FRIDAY."};
  for (const char* line : body) {
    c.text(kMargin, y, line, 5);
    y += 60;
  }
  // A signature scrawl and its line.
  for (int x = 0; x < 500; ++x) c.box(kMargin + x, y + 160 + static_cast<int>(40 * std::sin(x / 30.0)), 5, 5);
  c.box(kMargin, y + 230, 700, 3);
  c.text(kMargin, y + 250, "AUTHORISED SIGNATURE", 4);

  c.box(kMargin, kLetterHeight - kMargin - 80, kLetterWidth - 2 * kMargin, 3);
  c.text(kLetterWidth / 2 - 200, kLetterHeight - kMargin - 40, "PAGE " + std::to_string(page) + " OF " + std::to_string(pages), 5);

  // Scanner speckles.
  Noise noise{static_cast<uint32_t>(page * 7919 + static_cast<int>(heading.size()))};
  for (int i = 0; i < 400; ++i) c.box(static_cast<int>(noise.next() % kLetterWidth), static_cast<int>(noise.next() % kLetterHeight), 2, 2);
  return r;
}

img::Raster photo(int variant) {
  img::Raster r;
  r.width = 1600;
  r.height = 1200;
  r.pixels = img::Pixels::Rgb;
  r.xDpi = r.yDpi = 200;
  r.data.resize(r.rowBytes() * static_cast<size_t>(r.height));
  Noise noise{static_cast<uint32_t>(variant * 104729 + 1)};
  const double sunX = 300.0 + 400.0 * variant, sunY = 300.0, sunR = 140.0;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const double hill = 760 + 90 * std::sin(x / (180.0 + 40 * variant) + variant) + 40 * std::sin(x / 57.0);
      double red, green, blue;
      if (y > hill) {  // grass, darker towards the front
        const double t = (y - hill) / (r.height - hill + 1);
        red = 60 - 30 * t;
        green = 140 - 60 * t;
        blue = 50 - 20 * t;
      } else if (std::hypot(x - sunX, y - sunY) < sunR) {
        red = 255;
        green = 220;
        blue = 120;
      } else {  // sky, lighter towards the horizon
        const double t = y / hill;
        red = 90 + 120 * t;
        green = 150 + 80 * t;
        blue = 230 + 20 * t;
      }
      const double grain = static_cast<double>(noise.next() % 17) - 8;
      unsigned char* p = reinterpret_cast<unsigned char*>(&r.data[static_cast<size_t>(y) * r.rowBytes() + static_cast<size_t>(x) * 3]);
      p[0] = static_cast<unsigned char>(std::clamp(red + grain, 0.0, 255.0));
      p[1] = static_cast<unsigned char>(std::clamp(green + grain, 0.0, 255.0));
      p[2] = static_cast<unsigned char>(std::clamp(blue + grain, 0.0, 255.0));
    }
  }
  return r;
}

std::vector<SampleFile> samplePages() {
  std::vector<SampleFile> files;
  auto single = [&](const std::string& name, const std::string& heading, int number) {
    files.push_back({name, img::writeTiffG4({letterPage(heading, invoiceLines(number), 1, 1)})});
  };
  single("01-invoice.tif", "INVOICE", 1041);
  single("02-invoice.tif", "INVOICE", 1042);
  files.push_back({"03-site-photo.jpg", img::writeJpeg(photo(0), 85)});
  single("04-delivery-note.tif", "DELIVERY NOTE", 1043);
  std::vector<img::Raster> statement;
  for (int page = 1; page <= 3; ++page)
    statement.push_back(letterPage("STATEMENT", {"ACCOUNT 88-2041", "PERIOD: MARCH 2026", "", "", ""}, page, 3));
  files.push_back({"05-statement.tif", img::writeTiffG4(statement)});
  files.push_back({"06-site-photo.jpg", img::writeJpeg(photo(1), 85)});
  return files;
}

void writeSamplePages(const std::string& folder) {
  sys::createFolders(folder);
  for (const SampleFile& f : samplePages()) sys::writeFile(sys::joinPath(folder, f.name), f.bytes);
}

}  // namespace samples

// TIFF files damaged as they arrive in real use, cut short by a full disk or a
// broken copy: every reader must refuse them whole rather than take the pages or
// rows before the cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Imaging/TiffMemory.h"
#include "Platform/Imaging/tests/HandMadeTiff.h"

namespace img::test {

// A letter page at fax resolution (1728 x 2200, 200 dpi) with bands of short black
// runs between white ones, as lines of text code: far more data than a blank page.
inline Raster letterPage() {
  Raster page;
  page.width = 1728;
  page.height = 2200;
  page.pixels = Pixels::Bilevel;
  page.data.assign(page.rowBytes() * page.height, '\0');
  uint32_t seed = 1;
  for (int32_t y = 100; y < 2100; ++y) {
    if ((y / 24) % 2) continue;  // the white between lines
    char* row = page.data.data() + static_cast<size_t>(y) * page.rowBytes();
    for (size_t x = 20; x + 20 < page.rowBytes(); ++x) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 3 == 0) row[x] = static_cast<char>(seed >> 24);
    }
  }
  return page;
}

// The Group 4 data of a one-page TIFF's one strip.
inline std::string firstStrip(const std::string& tiff) {
  TiffBuffer file{tiff};
  TiffHandle tif = openTiff(&file, "r");
  uint64_t* counts = nullptr;
  if (!tif || TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) != 1) return {};
  std::string strip(static_cast<size_t>(counts[0]), '\0');
  strip.resize(static_cast<size_t>(TIFFReadRawStrip(tif.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size()))));
  return strip;
}

// A letter page in Group 4 whose strip is cut to a third, its byte count made to
// match: more than a blank page of its rows needs, so only decoding finds the cut.
inline std::string letterPageCutToAThird() {
  const std::string strip = firstStrip(writeTiffG4({letterPage()}));
  return sharedStripTiff(1, 1728, 2200, 4, strip.substr(0, strip.size() / 3));
}

// Five Group 4 letter pages cut to `keep` of their bytes: the directory chain of the
// pages before the cut points past the file's end.
inline std::string fivePagesCutTo(double keep) {
  const std::string whole = writeTiffG4(std::vector<Raster>(5, letterPage()));
  return whole.substr(0, static_cast<size_t>(static_cast<double>(whole.size()) * keep));
}

}  // namespace img::test

// Pages told apart by their picture: a band page is white with one black band,
// the n-th of kBands from the top. A rendering of a released PDF says which band
// each page shows, so a test compares what the pages hold, not only how many
// there are or how large they are.
#pragma once

#include <string>
#include <vector>

#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Imaging/Raster.h"

namespace pdfserv::test {

inline constexpr int kBands = 7;
inline constexpr int kBandRows = 20;

inline img::Raster bandPage(int band, img::Pixels pixels) {
  img::Raster r;
  r.width = 160;
  r.height = kBands * kBandRows;
  r.pixels = pixels;
  r.xDpi = r.yDpi = 100;
  r.data.assign(r.rowBytes() * static_cast<size_t>(r.height), pixels == img::Pixels::Bilevel ? '\0' : '\xFF');
  const char black = pixels == img::Pixels::Bilevel ? '\xFF' : '\0';
  for (int y = band * kBandRows; y < (band + 1) * kBandRows; ++y)
    std::fill_n(r.data.begin() + static_cast<std::ptrdiff_t>(r.rowBytes() * static_cast<size_t>(y)), r.rowBytes(), black);
  return r;
}

// A Group 4 TIFF of one page per band, in order.
inline std::string bandTiff(const std::vector<int>& bands) {
  std::vector<img::Raster> pages;
  for (int band : bands) pages.push_back(bandPage(band, img::Pixels::Bilevel));
  return img::writeTiffG4(pages);
}

inline std::string bandJpeg(int band, img::Pixels pixels) { return img::writeJpeg(bandPage(band, pixels)); }

// The band each page of the PDF shows (-1: none or more than one), page by page.
inline std::vector<int> bandsOfPdf(const std::string& pdf) {
  std::vector<int> bands;
  const int pages = std::stoi(folvex::test::pdfInfo(pdf)["Pages"]);
  for (int page = 1; page <= pages; ++page) {
    const folvex::test::Raster r = folvex::test::renderPage(pdf, page, 72);
    int found = -1;
    for (int band = 0; band < kBands; ++band) {
      const int y = (band * kBandRows + kBandRows / 2) * r.height / (kBands * kBandRows);
      long sum = 0;
      for (int x = r.width / 4; x < r.width * 3 / 4; ++x) sum += r.at(x, y);
      if (sum / (r.width / 2) < 128) found = found == -1 ? band : -2;
    }
    bands.push_back(found < 0 ? -1 : found);
  }
  return bands;
}

}  // namespace pdfserv::test

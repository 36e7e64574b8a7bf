// The sample pages that look like scans, made by code: what the demo releases and
// what the batch runner offers when no other folder was chosen. Letter-size pages
// (2550 x 3300 at 300 dpi) of bilevel Group 4 TIFF with text and ruled lines, a few
// photo-like colour JPEGs at 200 dpi, and one multi-page TIFF.
#pragma once

#include <string>
#include <vector>

#include "Platform/Imaging/Raster.h"

namespace samples {

struct SampleFile {
  std::string name;   // a plain name with one extension ("01-invoice.tif")
  std::string bytes;  // the file's contents
};

// One letter-size bilevel page: a letterhead, the heading, the lines of text and
// an itemised table drawn with rules, and "PAGE n OF m" at the foot.
img::Raster letterPage(const std::string& heading, const std::vector<std::string>& lines, int page, int pages);

// A photo-like colour picture (sky, sun, hills, grain) of 8 x 6 inches at 200 dpi;
// `variant` moves the sun and the hills so pictures can be told apart.
img::Raster photo(int variant);

// The whole set, in the order the names sort.
std::vector<SampleFile> samplePages();

// Writes the set into `folder` (created when missing).
void writeSamplePages(const std::string& folder);

}  // namespace samples

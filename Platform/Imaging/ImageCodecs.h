// Reading and writing page images (Raster.h) in the formats the capture product
// exports and the conversion server reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Imaging/Raster.h"

namespace img {

enum class ImageFormat { Unknown, Tiff, Jpeg, Png, Pcx };

// The format of a file's bytes, told by its first bytes, not its name.
ImageFormat sniffFormat(std::string_view bytes);

// The pages a file holds and their pixels together, read from its headers (every
// directory of a TIFF) without decoding a page; raises 5 where no header can be read.
// Counting stops once either passes the bounds of one document (ImageBounds.h).
struct PageTally {
  int32_t pages = 0;
  int64_t pixels = 0;
};
PageTally tallyPages(std::string_view bytes);
PageTally tallyTiff(std::string_view bytes);
PageTally tallyJpeg(std::string_view bytes);
PageTally tallyPng(std::string_view bytes);
PageTally tallyPcx(std::string_view bytes);
// Raises 5, naming the bound, when a tally is beyond the bounds of one document.
void checkDocumentBounds(const PageTally& tally);

// Every page of a file decoded in turn and handed to `take`: one page at a time,
// each let go before the next is decoded. TIFF, JPEG, PNG and PCX.
void forEachPage(std::string_view bytes, const std::function<void(Raster&&)>& take);
void forEachTiffPage(std::string_view bytes, const std::function<void(Raster&&)>& take);

// Every page of a file at once (several for a multi-page TIFF).
std::vector<Raster> readImage(std::string_view bytes);
std::vector<Raster> readTiff(std::string_view bytes);
Raster readJpeg(std::string_view bytes);
Raster readPng(std::string_view bytes);
Raster readPcx(std::string_view bytes);

// True when the bytes are a TIFF of one bilevel page in Group 4 (in any number of
// strips): what writeTiffG4 would make of it, so it can be kept as it is.
bool isSinglePageTiffG4(std::string_view bytes);

// A TIFF of bilevel pages in CCITT Group 4, one strip a page, white is zero
// (colour and grey pages are made bilevel); several pages make a multi-page file.
std::string writeTiffG4(const std::vector<Raster>& pages);
// A baseline JPEG (a bilevel page is written grey).
std::string writeJpeg(const Raster& page, int quality = 85);
// A PCX with run-length coding: bilevel pages in one bit plane, grey pages with
// a grey palette, colour pages in three byte planes.
std::string writePcx(const Raster& page);

}  // namespace img

/*
 * Tells an image file's format from its leading bytes and passes the file to that format's codec,
 * either to count its pages and pixels or to decode them. Both paths start at sniffFormat and
 * raise an error when it knows no format. Decoding does not check a document's bounds by itself: a
 * caller that wants them kept calls tallyPages, then checkDocumentBounds, and only then
 * forEachPage or readImage.
 */
#include "Platform/Imaging/ImageBounds.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"

namespace img {

ImageFormat sniffFormat(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return ImageFormat::Jpeg;
  if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return ImageFormat::Png;
  // The explicit length 4 keeps the zero byte in each mark; taken as plain C strings they would
  // end at it and never equal four bytes. II marks little-endian files, MM big-endian ones.
  if (b.size() >= 4 && (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4)))
    return ImageFormat::Tiff;
  // PCX has no magic number: its maker byte, a known version and run-length coding.
  if (b.size() >= 128 && b[0] == '\x0A' && (b[1] == 0 || (b[1] >= 2 && b[1] <= 5)) && b[2] == 1) return ImageFormat::Pcx;
  return ImageFormat::Unknown;
}

namespace {

[[noreturn]] void raiseUnknownFormat() { raiseBadImage("not a TIFF, JPEG, PNG or PCX file"); }

}  // namespace

PageTally tallyPages(std::string_view bytes) {
  switch (sniffFormat(bytes)) {
    case ImageFormat::Tiff: return tallyTiff(bytes);
    case ImageFormat::Jpeg: return tallyJpeg(bytes);
    case ImageFormat::Png: return tallyPng(bytes);
    case ImageFormat::Pcx: return tallyPcx(bytes);
    case ImageFormat::Unknown: break;
  }
  raiseUnknownFormat();
}

void checkDocumentBounds(const PageTally& tally) {
  // The bound itself is allowed: 2000 pages pass, 2001 raise.
  if (tally.pages > kMaxDocumentPages) {
    rt::raise(rt::err::InvalidCall, "",
              "the file holds more than " + std::to_string(kMaxDocumentPages) + " pages, the most one document may hold");
  }
  if (tally.pixels > kMaxDocumentPixels) {
    rt::raise(rt::err::InvalidCall, "",
              "the file's pages hold more than " + std::to_string(kMaxDocumentPixels) +
                  " pixels together, the most one document may hold");
  }
}

void forEachPage(std::string_view bytes, const std::function<void(Raster&&)>& take) {
  switch (sniffFormat(bytes)) {
    // Only a TIFF can call `take` more than once; the other formats hand over a single page.
    case ImageFormat::Tiff: return forEachTiffPage(bytes, take);
    case ImageFormat::Jpeg: return take(readJpeg(bytes));
    case ImageFormat::Png: return take(readPng(bytes));
    case ImageFormat::Pcx: return take(readPcx(bytes));
    case ImageFormat::Unknown: break;
  }
  raiseUnknownFormat();
}

std::vector<Raster> readImage(std::string_view bytes) {
  std::vector<Raster> pages;
  // Each page is moved, not copied, but all of them end up in memory together, unlike with
  // forEachPage.
  forEachPage(bytes, [&](Raster&& page) { pages.push_back(std::move(page)); });
  return pages;
}

}  // namespace img

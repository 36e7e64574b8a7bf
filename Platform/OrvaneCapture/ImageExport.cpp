/*
 * Writes one document's files into a folder named after its id, numbering the copies with one
 * running counter. A file is either copied under its own or the format's extension, passed through
 * because it already is one Group 4 page, or decoded and encoded again page by page. For format 0
 * the decoded pages gather in memory and become one file after the loop. The format is checked
 * before anything reaches the disk.
 */
#include "Platform/OrvaneCapture/ImageExport.h"

#include <optional>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace orvane {
namespace {

constexpr int32_t kMultiPageG4 = 0;
constexpr int32_t kTiffG4 = 6;
constexpr int32_t kPcx = 12;
constexpr int32_t kJpeg = 14;
constexpr const char* kSource = "OrvaneRelease.ImageFiles";

// The extension of a page image exported in `format`, none for a format the
// export does not write.
std::optional<std::string> formatExtension(int32_t format) {
  if (format == kMultiPageG4 || (format >= 6 && format <= 11)) return "tif";
  switch (format) {
    case kPcx: return "pcx";
    case 13: return "bmp";
    case kJpeg: return "jpg";
    case 15: return "cal";
    default: return std::nullopt;
  }
}

// Formats whose page images are decoded and encoded again. The others that formatExtension
// accepts, such as 13, copy the bytes without looking at them.
bool converts(int32_t format) {
  return format == kMultiPageG4 || format == kTiffG4 || format == kPcx || format == kJpeg;
}

// Pads on the left: id 26 is "1A" and becomes "0000001A". A 32-bit number has at most eight
// hexadecimal digits, so the subtraction cannot go below zero.
std::string eightHexDigits(int32_t id) {
  const std::string digits = rt::hex(id);
  return std::string(8 - digits.size(), '0') + digits;
}

std::vector<img::Raster> readPages(const std::string& path, const std::string& bytes) {
  try {
    return img::readImage(bytes);
  } catch (const rt::Error& e) {
    // Only this error number gains the file's name; any other passes on unchanged, so its number
    // still tells the caller what failed.
    if (e.number() != rt::err::InvalidCall) throw;
    rt::raise(rt::err::InvalidCall, kSource, sys::fileNameOf(path) + ": " + e.description());
  }
}

std::string encode(const img::Raster& page, int32_t format) {
  switch (format) {
    case kJpeg: return img::writeJpeg(page);
    case kPcx: return img::writePcx(page);
    // Reached for format 6 alone, since format 0 never comes through here.
    default: return img::writeTiffG4({page});
  }
}

}  // namespace

ExportedFiles exportDocumentFiles(const std::vector<ExportFile>& files, int32_t documentId,
                                  const std::string& destination, int32_t format) {
  const std::optional<std::string> pageExtension = formatExtension(format);
  if (!pageExtension) rt::raise(rt::err::InvalidCall, kSource);

  const std::string folder = sys::joinPath(destination, eightHexDigits(documentId));
  sys::createFolders(folder);
  auto target = [&](int32_t n, const std::string& extension) {
    return sys::joinPath(folder, rt::hex(n) + "." + extension);
  };

  ExportedFiles result{folder, {}};
  std::vector<img::Raster> document;  // the pages of a multi-page export
  int32_t n = 0;
  for (const ExportFile& file : files) {
    // Recorded before the counter moves. A three-page image followed by a PDF in format 6 gives
    // 1.tif, 2.tif, 3.tif and 4.pdf, with first numbers 1 and 4.
    result.firstNumbers.push_back(n + 1);
    if (!file.extension.empty()) {
      sys::copyFile(file.path, target(++n, file.extension));
    } else if (!converts(format)) {
      sys::copyFile(file.path, target(++n, *pageExtension));
    } else if (const std::string bytes = sys::readFile(file.path); format == kTiffG4 && img::isSinglePageTiffG4(bytes)) {
      sys::writeFile(target(++n, *pageExtension), bytes);  // already what the format asks for
    } else {
      for (img::Raster& page : readPages(file.path, bytes)) {
        if (format == kMultiPageG4) {
          document.push_back(img::toBilevel(page));  // an eighth of a grey page's memory
          // Pages of the joint file use up numbers too, though no file of that number appears in
          // the folder; a non-image file after three pages is still number 4.
          ++n;
        } else {
          sys::writeFile(target(++n, *pageExtension), encode(page, format));
        }
      }
    }
  }
  // A document of non-image files alone gets no multi-page file.
  if (format == kMultiPageG4 && !document.empty()) {
    sys::writeFile(sys::joinPath(destination, eightHexDigits(documentId) + ".tif"), img::writeTiffG4(document));
  }
  return result;
}

}  // namespace orvane

// Page images from image files (JPEG, PNG, TIFF, BMP, PCX): the file's kind is
// told by its first bytes, not its name. JPEG files are embedded unchanged;
// bilevel Group 4 and one-dimensional Group 3 TIFF pages keep their fax data, in
// as many strips as the file holds; every other page is decoded and compressed
// again with zlib.
//
// Failures are raised as rt::Error whose number is a server code (ServerCodes.h):
// BadFileType for an unknown kind, FileCorrupt for data that cannot be decoded,
// ImageSize and ImageColors for images that cannot be placed on a page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/FolvexCapture/PageImage.h"

namespace folvex {

enum class ImageKind { Unknown, Jpeg, Png, Tiff, Bmp, Pcx };

ImageKind sniffImage(std::string_view bytes);

// The pages of one image file's bytes (several for a multi-page TIFF).
std::vector<PageImage> readPageImages(std::string_view bytes);
// The same, one page at a time: each page goes to `take` as soon as it is read, and
// false from `take` stops before the next page is decoded. False when stopped so.
bool readPageImages(std::string_view bytes, const std::function<bool(PageImage&&)>& take);

// The pages of one image file and the pixels they hold, counted from its header (a
// TIFF's directories) without decoding any page, to hold a document against its
// bounds (Platform/Imaging/ImageBounds.h). Counting stops once `maxPages` is passed.
// A file whose header cannot be read counts one page without pixels: reading it
// reports the damage.
struct ImageExtent {
  int64_t pages = 0;
  int64_t pixels = 0;  // saturates beyond any bound rather than overflow
};
ImageExtent imageExtent(std::string_view bytes, int64_t maxPages);
ImageExtent tiffExtent(std::string_view bytes, int64_t maxPages);
// Adds the pixels of a width x height page to `extent`, saturating.
void addPage(ImageExtent& extent, int64_t width, int64_t height);

// One decoder per kind, each given the file's bytes.
std::vector<PageImage> readJpeg(std::string_view bytes);
std::vector<PageImage> readPng(std::string_view bytes);
std::vector<PageImage> readTiff(std::string_view bytes);
bool readTiff(std::string_view bytes, const std::function<bool(PageImage&&)>& take);
std::vector<PageImage> readBmp(std::string_view bytes);
std::vector<PageImage> readPcx(std::string_view bytes);

// The largest image the server converts, in pixels: bounds the memory that one
// page of outside input can take.
inline constexpr int64_t kMaxPixels = int64_t{1} << 26;

// Raises ImageSize unless 0 < width, height and width * height <= kMaxPixels.
void checkImageSize(int64_t width, int64_t height);
// Raises FileCorrupt when an image whose decoded form takes `rawBytes` cannot
// come from the `dataBytes` it holds, even at `maxRatio`, the most its coding
// can compress: a forged header never makes the reader take memory for it.
void checkDeclaredSize(int64_t rawBytes, int64_t dataBytes, int64_t maxRatio);
// Raises an rt::Error with a server code and its message.
[[noreturn]] void raiseImageError(int32_t serverCode, const std::string& detail = {});

// zlib compression of samples for a Flate stream.
std::string deflateBytes(std::string_view data);

}  // namespace folvex

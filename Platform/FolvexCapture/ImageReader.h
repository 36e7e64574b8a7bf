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

#include <string>
#include <string_view>
#include <vector>

#include "Platform/FolvexCapture/PageImage.h"

namespace folvex {

enum class ImageKind { Unknown, Jpeg, Png, Tiff, Bmp, Pcx };

ImageKind sniffImage(std::string_view bytes);

// The pages of one image file's bytes (several for a multi-page TIFF).
std::vector<PageImage> readPageImages(std::string_view bytes);

// One decoder per kind, each given the file's bytes.
std::vector<PageImage> readJpeg(std::string_view bytes);
std::vector<PageImage> readPng(std::string_view bytes);
std::vector<PageImage> readTiff(std::string_view bytes);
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

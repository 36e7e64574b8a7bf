/*
 * Recognises an image by its leading bytes, hands it to the matching decoder, and holds the size
 * checks, error raising and compression for page images. imageExtent measures a file without
 * decoding it, so a caller can apply its bounds first; readPageImages then decodes, into one
 * vector or page by page through a callback. They treat an unknown kind differently: imageExtent
 * still counts one page, while readPageImages raises BadFileType.
 */
#include "Platform/FolvexCapture/ImageReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"

namespace folvex {

ImageKind sniffImage(std::string_view b) {
  switch (img::sniffFormat(b)) {
    case img::ImageFormat::Jpeg: return ImageKind::Jpeg;
    case img::ImageFormat::Png: return ImageKind::Png;
    case img::ImageFormat::Tiff: return ImageKind::Tiff;
    case img::ImageFormat::Pcx: return ImageKind::Pcx;
    case img::ImageFormat::Unknown: break;
  }
  // BMP is recognised here, by its two-letter signature, because the switch above has no case for
  // it.
  return b.size() >= 2 && b.substr(0, 2) == "BM" ? ImageKind::Bmp : ImageKind::Unknown;
}

bool readPageImages(std::string_view bytes, const std::function<bool(PageImage&&)>& take) {
  // Only TIFF is streamed page by page; the other kinds are decoded whole before `take` sees them.
  if (sniffImage(bytes) == ImageKind::Tiff) return readTiff(bytes, take);
  std::vector<PageImage> pages = readPageImages(bytes);  // one page
  for (PageImage& page : pages) {
    if (!take(std::move(page))) return false;
  }
  return true;
}

namespace {

uint32_t be16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}
uint32_t le16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1]) << 8 | static_cast<unsigned char>(b[at]));
}
uint32_t be32(std::string_view b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
int64_t le32s(std::string_view b, size_t at) { return static_cast<int32_t>(le16(b, at + 2) << 16 | le16(b, at)); }

// The size a JPEG's frame header gives, walking its markers; none found: 0 x 0.
std::pair<int64_t, int64_t> jpegSize(std::string_view b) {
  // Starts after the two-byte start marker. The bound of 9 bytes covers the furthest read below,
  // the width at offsets 7 and 8.
  for (size_t at = 2; at + 9 <= b.size();) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return {0, 0};
    const auto marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // C4, C8 and CC fall within the range of frame markers but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return {be16(b, at + 7), be16(b, at + 5)};
    if (marker == 0xD9 || marker == 0xDA) return {0, 0};  // end, or scan data before any frame
    // The segment length counts its own two bytes but not the marker's: a segment at 2 with length
    // 16 puts the next marker at 20.
    at += 2 + be16(b, at + 2);
  }
  return {0, 0};
}

}  // namespace

void addPage(ImageExtent& extent, int64_t width, int64_t height) {
  constexpr int64_t kCap = int64_t{1} << 62;
  ++extent.pages;
  if (width <= 0 || height <= 0) return;
  // Dividing first avoids computing a product that would overflow. The page was already counted
  // above, so one without a usable size still adds to the page total.
  const int64_t pixels = width > kCap / height ? kCap : width * height;
  extent.pixels = std::min(kCap, extent.pixels + pixels);
}

ImageExtent imageExtent(std::string_view b, int64_t maxPages) {
  ImageExtent extent;
  switch (sniffImage(b)) {
    case ImageKind::Tiff: return tiffExtent(b, maxPages);
    case ImageKind::Jpeg: {
      const auto [width, height] = jpegSize(b);
      addPage(extent, width, height);
      return extent;
    }
    case ImageKind::Png:
      // The width follows the 8-byte signature and the 8 bytes of chunk length and type, hence
      // offset 16.
      if (b.size() >= 24) addPage(extent, be32(b, 16), be32(b, 20));
      break;
    case ImageKind::Bmp:
      // A negative height marks rows stored top down; its size is what counts.
      if (b.size() >= 26) addPage(extent, le32s(b, 18), std::abs(le32s(b, 22)));
      break;
    case ImageKind::Pcx:
      // The header gives inclusive corners, so 0 to 639 is 640 pixels wide. Widening to 64 bits
      // before subtracting lets reversed corners come out as zero or less, which addPage counts
      // without pixels, instead of wrapping.
      if (b.size() >= 12) addPage(extent, int64_t{le16(b, 8)} - le16(b, 4) + 1, int64_t{le16(b, 10)} - le16(b, 6) + 1);
      break;
    case ImageKind::Unknown: break;
  }
  // Reached with no pages when the kind is unknown or the header is cut short.
  if (extent.pages == 0) extent.pages = 1;
  return extent;
}

std::vector<PageImage> readPageImages(std::string_view bytes) {
  switch (sniffImage(bytes)) {
    case ImageKind::Jpeg: return readJpeg(bytes);
    case ImageKind::Png: return readPng(bytes);
    case ImageKind::Tiff: return readTiff(bytes);
    case ImageKind::Bmp: return readBmp(bytes);
    case ImageKind::Pcx: return readPcx(bytes);
    case ImageKind::Unknown: break;
  }
  raiseImageError(code::BadFileType);
}

void checkImageSize(int64_t width, int64_t height) {
  // Dividing avoids overflow in the product: with height 10000 the limit is 67108864 / 10000 =
  // 6710, so a width of 6711 is refused.
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) raiseImageError(code::ImageSize);
}

void checkDeclaredSize(int64_t rawBytes, int64_t dataBytes, int64_t maxRatio) {
  // The division rounds down, in the image's favour: at ratio 1000, 1000 data bytes allow up to
  // 1000999 raw bytes, and 1001000 is refused. maxRatio must not be zero.
  if (dataBytes <= 0 || rawBytes / maxRatio > dataBytes) raiseImageError(code::FileCorrupt, "declared size beyond its data");
}

void raiseImageError(int32_t serverCode, const std::string& detail) {
  std::string text = ServerMessage(serverCode);
  if (!detail.empty()) text += " (" + detail + ")";
  rt::raise(serverCode, kServerSource, text);
}

std::string deflateBytes(std::string_view data) {
  // Compressed in slices into a string that grows with the output: a page's
  // compressed data is kept until the document is written, so it must hold no
  // more than its compressed size (not the decoded size that compressBound gives).
  constexpr size_t kSlice = 64 * 1024;
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) rt::raise(rt::err::OutOfMemory);
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  size_t left = data.size();
  int rc = Z_OK;
  do {
    if (z.avail_in == 0 && left > 0) {
      // zlib counts its input in a uInt, so larger data is handed over in pieces of at most 1 GiB.
      const size_t chunk = std::min<size_t>(left, 1u << 30);
      z.avail_in = static_cast<uInt>(chunk);
      left -= chunk;
    }
    const size_t used = out.size();
    out.resize(used + kSlice);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(kSlice);
    // Z_FINISH is passed once the last piece has been handed over, and zlib returns Z_OK until the
    // whole stream is out. Empty input finishes at once and still gives a valid stream.
    rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    // Drops the part of the slice that zlib left unfilled, so the next slice continues right after
    // the output.
    out.resize(used + kSlice - z.avail_out);
  } while (rc == Z_OK);
  // Frees zlib's state before the result is checked, so the raise below does not leak it.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) rt::raise(rt::err::OutOfMemory);
  out.shrink_to_fit();
  return out;
}

}  // namespace folvex

// BMP pages: uncompressed Windows bitmaps (1, 4, 8 bits with a palette, 16, 24
// and 32 bits), decoded to grey or RGB samples and compressed again for a Flate
// stream. Every offset and size of the file is checked before it is used.
#include <cstdint>
#include <cstring>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/ServerCodes.h"

namespace folvex {
namespace {

// The info header follows these 14 bytes, so its own size stands at offset 14.
constexpr size_t kFileHeader = 14;
constexpr uint32_t kUncompressed = 0;

// Checks no bounds: the caller must know that four bytes exist at `at`. The unsigned bytes are
// joined by shifts, so the host's byte order does not matter.
uint32_t le32(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t le16(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct Rgb {
  unsigned char r = 0, g = 0, b = 0;
};

}  // namespace

std::vector<PageImage> readBmp(std::string_view b) {
  // At least 14 + 40 = 54 bytes, which covers the fixed header fields read below; the last of them
  // ends at byte 50.
  if (b.size() < kFileHeader + 40) raiseImageError(code::FileCorrupt, "BMP header");
  uint32_t dataOffset = le32(b, 10);
  uint32_t headerSize = le32(b, 14);
  // Subtracting from the size, already known to be 54 or more, avoids the wrap that adding to an
  // untrusted headerSize could cause.
  if (headerSize < 40 || headerSize > b.size() - kFileHeader) raiseImageError(code::BadFileType, "BMP header");
  int32_t width = static_cast<int32_t>(le32(b, 18));
  int32_t rawHeight = static_cast<int32_t>(le32(b, 22));
  uint16_t bits = le16(b, 28);
  uint32_t compression = le32(b, 30);
  if (compression != kUncompressed) raiseImageError(code::BadFileType, "compressed BMP");
  // Must come before the negation below, since -INT32_MIN overflows.
  if (rawHeight == INT32_MIN) raiseImageError(code::ImageSize);
  bool topDown = rawHeight < 0;
  int32_t height = topDown ? -rawHeight : rawHeight;
  checkImageSize(width, height);

  std::vector<Rgb> palette;
  if (bits <= 8) {
    if (bits != 1 && bits != 4 && bits != 8) raiseImageError(code::ImageColors);
    uint32_t used = le32(b, 46);
    // Zero or too large a count means the full palette: at 4 bits, 0 and 300 both give 16 entries,
    // while 10 gives 10.
    size_t entries = used == 0 || used > (1u << bits) ? (1u << bits) : used;
    size_t at = kFileHeader + headerSize;
    if (at + entries * 4 > b.size()) raiseImageError(code::FileCorrupt, "BMP palette");
    // Entries are stored blue, green, red and a fourth byte that is skipped.
    for (size_t i = 0; i < entries; ++i)
      palette.push_back({static_cast<unsigned char>(b[at + i * 4 + 2]), static_cast<unsigned char>(b[at + i * 4 + 1]),
                         static_cast<unsigned char>(b[at + i * 4])});
  } else if (bits != 16 && bits != 24 && bits != 32) {
    raiseImageError(code::ImageColors);
  }

  // Rows are padded to four bytes: 10 pixels at 24 bits need 30 bytes and take (240 + 31) / 32 * 4
  // = 32.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  if (dataOffset > b.size() || stride * height > b.size() - dataOffset) raiseImageError(code::FileCorrupt, "BMP data");

  // Only a palette can make the page grey; 16, 24 and 32 bit images stay RGB whatever their pixels
  // hold.
  bool gray = !palette.empty();
  for (const Rgb& c : palette) gray = gray && c.r == c.g && c.g == c.b;

  std::string samples;
  samples.reserve(static_cast<size_t>(width) * height * (gray ? 1 : 3));
  for (int32_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first: with height 3, y = 0 reads stored row 2.
    size_t row = dataOffset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + row;
    for (int32_t x = 0; x < width; ++x) {
      Rgb c;
      if (bits <= 8) {
        size_t bit = static_cast<size_t>(x) * bits;
        // The leftmost pixel has the highest bits. At 4 bits, x = 3 gives bit 12: byte 1, shift 8
        // - 4 - 4 = 0, the low half.
        unsigned index = (p[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index < palette.size()) c = palette[index];  // an index past the palette is black
      } else if (bits == 16) {
        // Each 5-bit value is scaled to the full range: 31 gives 255, 16 gives 131.
        unsigned v = p[x * 2] | (p[x * 2 + 1] << 8);  // 5-5-5
        c = {static_cast<unsigned char>(((v >> 10) & 31) * 255 / 31), static_cast<unsigned char>(((v >> 5) & 31) * 255 / 31),
             static_cast<unsigned char>((v & 31) * 255 / 31)};
      } else {
        // At 32 bits the fourth byte is ignored.
        size_t at = static_cast<size_t>(x) * (bits / 8);
        c = {p[at + 2], p[at + 1], p[at]};
      }
      samples += static_cast<char>(c.r);
      if (!gray) {
        samples += static_cast<char>(c.g);
        samples += static_cast<char>(c.b);
      }
    }
  }

  PageImage page;
  page.width = width;
  page.height = height;
  page.bitsPerComponent = 8;
  page.colorSpace = gray ? ColorSpace::Gray : ColorSpace::Rgb;
  page.filter = ImageFilter::Flate;
  // Pixels per metre times 0.0254 gives dpi: 2835 becomes about 72. Zero or negative values leave
  // the page's default.
  int32_t xPpm = static_cast<int32_t>(le32(b, 38)), yPpm = static_cast<int32_t>(le32(b, 42));
  if (xPpm > 0) page.xDpi = xPpm * 0.0254;
  if (yPpm > 0) page.yDpi = yPpm * 0.0254;
  page.data = deflateBytes(samples);
  return {std::move(page)};
}

}  // namespace folvex

// TIFF files put together byte by byte for tests of what libtiff's writer would
// not make: many directories that all name one strip, or a strip cut short whose
// byte count says so.
#pragma once

#include <cstdint>
#include <string>

namespace img::test {

// A little-endian TIFF of `pages` bilevel directories (white is zero), each of
// `width` x `height` pixels in one strip, all naming the one `strip` in the given
// coding (1 none, 4 Group 4).
inline std::string sharedStripTiff(int pages, uint32_t width, uint32_t height, uint16_t compression,
                                   const std::string& strip) {
  auto put16 = [](std::string& b, uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  constexpr uint32_t kShort = 3, kLong = 4;
  std::string file("II*\0", 4);
  put32(file, 0);  // the first directory's place, filled in below
  const uint32_t stripAt = static_cast<uint32_t>(file.size());
  file += strip;
  if (file.size() % 2) file += '\0';
  const uint32_t first = static_cast<uint32_t>(file.size());
  file.replace(4, 4, std::string{static_cast<char>(first & 0xFF), static_cast<char>((first >> 8) & 0xFF),
                                 static_cast<char>((first >> 16) & 0xFF), static_cast<char>(first >> 24)});
  const struct {
    uint32_t tag, type, value;
  } entries[] = {{256, kLong, width},       {257, kLong, height},  {258, kShort, 1},
                 {259, kShort, compression}, {262, kShort, 0},      {273, kLong, stripAt},
                 {278, kLong, height},       {279, kLong, static_cast<uint32_t>(strip.size())}};
  for (int p = 0; p < pages; ++p) {
    put16(file, 8);
    for (const auto& e : entries) {
      put16(file, e.tag);
      put16(file, e.type);
      put32(file, 1);
      if (e.type == kShort) {
        put16(file, e.value);
        put16(file, 0);
      } else {
        put32(file, e.value);
      }
    }
    put32(file, p + 1 < pages ? static_cast<uint32_t>(file.size()) + 4 : 0);
  }
  return file;
}

// Group 4 data of a blank page `rows` high: one bit a row (a white row codes as
// the vertical mode that keeps the reference line), then the end of the block.
inline std::string blankGroup4(uint32_t rows) {
  std::string data(rows / 8, '\xFF');
  // `rows` a multiple of 8 keeps the end of the block on a byte boundary.
  return data + std::string("\x00\x10\x01", 3);
}

}  // namespace img::test

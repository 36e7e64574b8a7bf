// PCX: a 128-byte header, then every row as its planes one after the other,
// run-length coded (a byte with its two high bits set repeats the next byte up
// to 63 times). Read: one-bit pages (one plane; a 1 bit is white), 16 colours (four
// one-bit planes and the header's palette), 256 colours (one byte plane and the
// palette after the data; all grey entries read as grey) and colour (three byte
// planes). Written: bilevel, grey with a grey palette, and colour.
#include <array>
#include <utility>

#include "Platform/Imaging/ImageCodecs.h"

namespace img {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr unsigned char kManufacturer = 0x0A;
constexpr unsigned char kVersion = 5;
constexpr unsigned char kRunLength = 1;
constexpr unsigned char kPaletteMark = 0x0C;
constexpr size_t kPaletteSize = 768;
constexpr unsigned kRunFlag = 0xC0;
constexpr unsigned kMaxRun = 63;

unsigned u16(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}
void put16(std::string& b, size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The run-length data decoded into `size` bytes; raises when it ends short.
std::string decodeRuns(std::string_view data, size_t size) {
  // One byte of data gives at most kMaxRun: a header that declares more than its
  // data can hold is refused before a buffer of that size is taken.
  if (size / kMaxRun > data.size()) raiseBadImage("PCX data ends early");
  std::string out;
  out.reserve(size);
  size_t i = 0;
  while (out.size() < size) {
    if (i >= data.size()) raiseBadImage("PCX data ends early");
    const auto b = static_cast<unsigned char>(data[i++]);
    if ((b & kRunFlag) == kRunFlag) {
      if (i >= data.size()) raiseBadImage("PCX data ends early");
      const size_t count = std::min<size_t>(b & kMaxRun, size - out.size());
      out.append(count, data[i++]);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

void encodeRuns(const unsigned char* line, size_t size, std::string& out) {
  for (size_t i = 0; i < size;) {
    size_t run = 1;
    while (i + run < size && run < kMaxRun && line[i + run] == line[i]) ++run;
    if (run > 1 || (line[i] & kRunFlag) == kRunFlag) out += static_cast<char>(kRunFlag | run);
    out += static_cast<char>(line[i]);
    i += run;
  }
}

// The width and height the header declares; raises 5 on a header that is none.
std::pair<int64_t, int64_t> readSize(std::string_view b) {
  if (b.size() < kHeaderSize || static_cast<unsigned char>(b[0]) != kManufacturer || b[2] != kRunLength) {
    raiseBadImage("PCX header");
  }
  const unsigned xmin = u16(b, 4), ymin = u16(b, 6), xmax = u16(b, 8), ymax = u16(b, 10);
  if (xmax < xmin || ymax < ymin) raiseBadImage("PCX size");
  return {int64_t{xmax} - xmin + 1, int64_t{ymax} - ymin + 1};
}

}  // namespace

PageTally tallyPcx(std::string_view b) {
  const auto [width, height] = readSize(b);
  return {1, width * height};
}

Raster readPcx(std::string_view b) {
  const auto [width, height] = readSize(b);
  const unsigned bits = static_cast<unsigned char>(b[3]);
  const unsigned planes = static_cast<unsigned char>(b[65]);
  Raster page;
  checkSize(width, height);
  page.width = static_cast<int32_t>(width);
  page.height = static_cast<int32_t>(height);
  if (u16(b, 12) > 0) page.xDpi = u16(b, 12);
  page.yDpi = u16(b, 14) > 0 ? u16(b, 14) : page.xDpi;
  const size_t bytesPerLine = u16(b, 66);
  const size_t w = static_cast<size_t>(page.width);

  enum { Mono, Ega, Indexed, Colour } kind;
  if (bits == 1 && planes == 1) kind = Mono;
  else if (bits == 1 && planes == 4) kind = Ega;
  else if (bits == 8 && planes == 1) kind = Indexed;
  else if (bits == 8 && planes == 3) kind = Colour;
  else raiseBadImage("PCX of " + std::to_string(bits) + " bits in " + std::to_string(planes) + " planes");
  if (bytesPerLine * 8 < w * bits) raiseBadImage("PCX line length");

  const size_t lineSize = bytesPerLine * planes;
  const std::string rows = decodeRuns(b.substr(kHeaderSize), lineSize * page.height);
  auto line = [&](int32_t y) { return reinterpret_cast<const unsigned char*>(rows.data()) + lineSize * y; };

  std::array<unsigned char, kPaletteSize> palette{};
  if (kind == Ega) {
    for (size_t i = 0; i < 48; ++i) palette[i] = static_cast<unsigned char>(b[16 + i]);
  } else if (kind == Indexed) {
    if (b.size() < kHeaderSize + kPaletteSize + 1 ||
        static_cast<unsigned char>(b[b.size() - kPaletteSize - 1]) != kPaletteMark) {
      raiseBadImage("PCX palette");
    }
    for (size_t i = 0; i < kPaletteSize; ++i) palette[i] = static_cast<unsigned char>(b[b.size() - kPaletteSize + i]);
  }
  bool grey = kind == Indexed;
  for (size_t i = 0; grey && i < 256; ++i) grey = palette[i * 3] == palette[i * 3 + 1] && palette[i * 3] == palette[i * 3 + 2];

  page.pixels = kind == Mono ? Pixels::Bilevel : grey ? Pixels::Gray : Pixels::Rgb;
  const size_t rowBytes = page.rowBytes();
  page.data.assign(rowBytes * page.height, '\0');
  for (int32_t y = 0; y < page.height; ++y) {
    const unsigned char* in = line(y);
    auto* out = reinterpret_cast<unsigned char*>(page.data.data()) + rowBytes * y;
    for (size_t x = 0; x < w; ++x) {
      switch (kind) {
        case Mono:
          if (!(in[x / 8] & (0x80u >> (x % 8)))) out[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
          break;
        case Colour:
          for (unsigned p = 0; p < 3; ++p) out[x * 3 + p] = in[p * bytesPerLine + x];
          break;
        case Indexed:
        case Ega: {
          unsigned index = 0;  // an EGA line holds a bit of each plane, not a byte a pixel
          if (kind == Indexed) {
            index = in[x];
          } else {
            for (unsigned p = 0; p < 4; ++p) index |= ((in[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << p;
          }
          if (grey) {
            out[x] = palette[index * 3];
          } else {
            for (unsigned c = 0; c < 3; ++c) out[x * 3 + c] = palette[index * 3 + c];
          }
          break;
        }
      }
    }
  }
  return page;
}

std::string writePcx(const Raster& page) {
  const bool mono = page.pixels == Pixels::Bilevel;
  const unsigned planes = page.pixels == Pixels::Rgb ? 3 : 1;
  const size_t plane = mono ? page.rowBytes() : static_cast<size_t>(page.width);
  const size_t bytesPerLine = plane + (plane % 2);  // even, as readers expect

  std::string out(kHeaderSize, '\0');
  out[0] = static_cast<char>(kManufacturer);
  out[1] = static_cast<char>(kVersion);
  out[2] = static_cast<char>(kRunLength);
  out[3] = static_cast<char>(mono ? 1 : 8);
  put16(out, 8, static_cast<unsigned>(page.width - 1));
  put16(out, 10, static_cast<unsigned>(page.height - 1));
  put16(out, 12, dpiField(page.xDpi));
  put16(out, 14, dpiField(page.yDpi));
  if (mono) {  // palette entry 0 black, 1 white
    out[19] = out[20] = out[21] = '\xFF';
  }
  out[65] = static_cast<char>(planes);
  put16(out, 66, static_cast<unsigned>(bytesPerLine));
  put16(out, 68, page.pixels == Pixels::Gray ? 2 : 1);

  std::string line(bytesPerLine * planes, '\0');
  const size_t rowBytes = page.rowBytes();
  for (int32_t y = 0; y < page.height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(page.data.data()) + rowBytes * y;
    for (size_t i = 0; i < plane; ++i) {
      if (mono) line[i] = static_cast<char>(~row[i]);
      else if (planes == 1) line[i] = static_cast<char>(row[i]);
      else for (unsigned p = 0; p < 3; ++p) line[p * bytesPerLine + i] = static_cast<char>(row[i * 3 + p]);
    }
    if (mono && page.width % 8) {  // bits past the width are white
      line[rowBytes - 1] = static_cast<char>(static_cast<unsigned char>(line[rowBytes - 1]) | (0xFFu >> (page.width % 8)));
    }
    for (unsigned p = 0; p < planes; ++p) {
      encodeRuns(reinterpret_cast<const unsigned char*>(line.data()) + p * bytesPerLine, bytesPerLine, out);
    }
  }
  if (page.pixels == Pixels::Gray) {
    out += static_cast<char>(kPaletteMark);
    for (unsigned i = 0; i < 256; ++i) out.append(3, static_cast<char>(i));
  }
  return out;
}

}  // namespace img

#include "Platform/Runtime/Text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "Platform/Runtime/Error.h"

namespace rt {

namespace {

// A byte that is not part of a valid UTF-8 sequence stands for itself: it becomes a
// code point outside Unicode, so that it compares unequal to every real character
// and is written back unchanged.
constexpr char32_t kRawByteBase = 0x110000;

// Length in bytes of the sequence at s[i], and its code point.
size_t decodeAt(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (n == 0 || b0 > 0xF4 || i + n > s.size()) {
    cp = kRawByteBase + b0;
    return 1;
  }
  char32_t v = b0 & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      cp = kRawByteBase + b0;
      return 1;
    }
    v = (v << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are not valid UTF-8.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    cp = kRawByteBase + b0;
    return 1;
  }
  cp = v;
  return n;
}

// Byte offset of the character with 0-based index `chars`, or s.size() past the end.
size_t byteOffset(std::string_view s, int64_t chars) {
  size_t i = 0;
  char32_t cp;
  while (chars > 0 && i < s.size()) {
    i += decodeAt(s, i, cp);
    --chars;
  }
  return i;
}

std::string encode(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) out += utf8Of(cp);
  return out;
}

char32_t lowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c == 0x178) return 0xFF;
  // Latin Extended-A pairs upper/lower case letters on neighbouring code points.
  if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

char32_t upperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x137 && c != 0x131) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

std::u32string folded(std::string_view s, CompareMode mode) {
  std::u32string cps = codePoints(s);
  if (mode == CompareMode::Text) std::transform(cps.begin(), cps.end(), cps.begin(), lowerOf);
  return cps;
}

void requireNonNegative(int64_t n) {
  if (n < 0) raise(err::InvalidCall);
}

// Code points of Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the C1 control of the same value, as the platform's conversion does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ansiOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (size_t i = 0; i < kCp1252High.size(); ++i)
    if (kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// No byte with its high bit set, eight bytes a step.
bool isAscii(std::string_view s) {
  size_t i = 0;
  for (uint64_t word; i + 8 <= s.size(); i += 8) {
    std::memcpy(&word, s.data() + i, 8);
    if ((word & 0x8080808080808080) != 0) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

}  // namespace

std::string utf8Of(char32_t cp) {
  std::string out;
  if (cp >= kRawByteBase) {
    out += static_cast<char>(cp - kRawByteBase);
  } else if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::u32string codePoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    i += decodeAt(s, i, cp);
    out += cp;
  }
  return out;
}

bool isRawByte(char32_t cp) { return cp >= kRawByteBase; }

int32_t len(std::string_view s) {
  int32_t n = 0;
  char32_t cp;
  for (size_t i = 0; i < s.size(); i += decodeAt(s, i, cp)) ++n;
  return n;
}

std::string left(std::string_view s, int32_t n) {
  requireNonNegative(n);
  return std::string(s.substr(0, byteOffset(s, n)));
}

std::string right(std::string_view s, int32_t n) {
  requireNonNegative(n);
  const int32_t total = len(s);
  return std::string(s.substr(byteOffset(s, std::max(0, total - n))));
}

std::string mid(std::string_view s, int32_t start) {
  if (start < 1) raise(err::InvalidCall);
  return std::string(s.substr(byteOffset(s, start - 1)));
}

std::string mid(std::string_view s, int32_t start, int32_t length) {
  if (start < 1) raise(err::InvalidCall);
  requireNonNegative(length);
  std::string_view rest = s.substr(byteOffset(s, start - 1));
  return std::string(rest.substr(0, byteOffset(rest, length)));
}

int32_t inStr(std::string_view s, std::string_view find, int32_t start, CompareMode mode) {
  if (start < 1) raise(err::InvalidCall);
  const std::u32string hay = folded(s, mode);
  if (static_cast<size_t>(start) > hay.size() + (find.empty() ? 1 : 0)) return 0;
  if (find.empty()) return start;
  const size_t at = hay.find(folded(find, mode), static_cast<size_t>(start - 1));
  return at == std::u32string::npos ? 0 : static_cast<int32_t>(at + 1);
}

int32_t inStrRev(std::string_view s, std::string_view find, int32_t start, CompareMode mode) {
  if (start == 0 || start < -1) raise(err::InvalidCall);
  const std::u32string hay = folded(s, mode);
  const std::u32string needle = folded(find, mode);
  if (start == -1) start = static_cast<int32_t>(hay.size());
  if (static_cast<size_t>(start) > hay.size()) return 0;
  if (needle.empty()) return start;
  if (needle.size() > static_cast<size_t>(start)) return 0;
  const size_t at = hay.rfind(needle, static_cast<size_t>(start) - needle.size());
  return at == std::u32string::npos ? 0 : static_cast<int32_t>(at + 1);
}

std::string lcase(std::string_view s) {
  std::u32string cps = codePoints(s);
  std::transform(cps.begin(), cps.end(), cps.begin(), lowerOf);
  return encode(cps);
}

std::string ucase(std::string_view s) {
  std::u32string cps = codePoints(s);
  std::transform(cps.begin(), cps.end(), cps.begin(), upperOf);
  return encode(cps);
}

std::string ltrim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string rtrim(std::string_view s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string trim(std::string_view s) { return ltrim(rtrim(s)); }

std::string space(int32_t n) {
  requireNonNegative(n);
  return std::string(static_cast<size_t>(n), ' ');
}

std::string string(int32_t n, std::string_view ch) {
  if (ch.empty()) raise(err::InvalidCall);
  char32_t cp;
  return string(n, (decodeAt(ch, 0, cp), cp));
}

std::string string(int32_t n, char32_t ch) {
  requireNonNegative(n);
  const std::string one = utf8Of(ch);
  std::string out;
  out.reserve(one.size() * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out += one;
  return out;
}

std::string replace(std::string_view s, std::string_view find, std::string_view with, int32_t start,
                    int32_t count, CompareMode mode) {
  if (start < 1 || count < -1) raise(err::InvalidCall);
  const std::u32string text = codePoints(s);
  if (static_cast<size_t>(start) > text.size()) return {};
  const std::u32string tail = text.substr(static_cast<size_t>(start - 1));
  if (find.empty() || count == 0) return encode(tail);

  std::u32string hay = tail;
  if (mode == CompareMode::Text) std::transform(hay.begin(), hay.end(), hay.begin(), lowerOf);
  const std::u32string needle = folded(find, mode);
  std::string out;
  size_t pos = 0;
  for (int32_t done = 0; count == -1 || done < count; ++done) {
    const size_t at = hay.find(needle, pos);
    if (at == std::u32string::npos) break;
    out += encode(std::u32string_view(tail).substr(pos, at - pos));
    out += with;
    pos = at + needle.size();
  }
  out += encode(std::u32string_view(tail).substr(pos));
  return out;
}

std::vector<std::string> split(std::string_view s, std::string_view delimiter, int32_t limit,
                               CompareMode mode) {
  if (limit < -1) raise(err::InvalidCall);
  std::vector<std::string> items;
  if (s.empty() || limit == 0) return items;
  if (delimiter.empty()) return {std::string(s)};

  const std::u32string text = codePoints(s);
  const std::u32string hay = folded(s, mode);
  const std::u32string needle = folded(delimiter, mode);
  size_t pos = 0;
  while (limit == -1 || static_cast<int32_t>(items.size()) < limit - 1) {
    const size_t at = hay.find(needle, pos);
    if (at == std::u32string::npos) break;
    items.push_back(encode(std::u32string_view(text).substr(pos, at - pos)));
    pos = at + needle.size();
  }
  items.push_back(encode(std::u32string_view(text).substr(pos)));
  return items;
}

std::string join(const std::vector<std::string>& items, std::string_view delimiter) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += delimiter;
    out += items[i];
  }
  return out;
}

int strComp(std::string_view a, std::string_view b, CompareMode mode) {
  const int c = folded(a, mode).compare(folded(b, mode));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return strComp(a, b, CompareMode::Text) == 0;
}

std::string toAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t cp : codePoints(utf8)) out += ansiOf(cp);
  return out;
}

std::string fromAnsi(std::string_view ansi) {
  // Plain ASCII, as most stored text is, reads the same in both.
  if (isAscii(ansi)) return std::string(ansi);
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) {
    const auto b = static_cast<unsigned char>(c);
    out += utf8Of(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

std::string hex(int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(n));
  return buf;
}

std::string chr(int32_t code) {
  if (code < 0 || code > 255) raise(err::InvalidCall);
  return fromAnsi(std::string(1, static_cast<char>(code)));
}

int32_t asc(std::string_view s) {
  if (s.empty()) raise(err::InvalidCall);
  return static_cast<unsigned char>(toAnsi(left(s, 1))[0]);
}

}  // namespace rt

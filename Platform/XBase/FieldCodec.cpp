#include "Platform/XBase/FieldCodec.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Platform/Runtime/Convert.h"
#include "Platform/XBase/ByteOrder.h"

namespace xb {

std::optional<std::string> formatNumber(double value, int width, int decimals) {
  if (!std::isfinite(value) || width < 1 || width > 40 || decimals < 0 || decimals > 18) return std::nullopt;
  // Rounded to the decimals first where the scaled value is exact in a double;
  // a larger one has no digits past them to round, and scaling it would lose some.
  const double scale = std::pow(10.0, decimals);
  double rounded = std::fabs(value) * scale < 0x1p52 ? std::round(value * scale) / scale : value;
  if (rounded == 0) rounded = 0;  // no "-0"
  std::string s = rt::fixedText(rounded, decimals);
  if (static_cast<int>(s.size()) > width) return std::nullopt;
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

double parseNumber(std::string_view text) {
  // A field's number is mostly plain digits between blanks: read at once.
  if (double plain; rt::readPlainDecimal(text, plain)) return plain;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // The leading number is one run of the text: read it in place.
  const size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool dot = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !dot) dot = true;
    else if (c < '0' || c > '9') break;
  }
  const std::string_view digits = text.substr(start, i - start);
  if (digits.empty() || digits == "-" || digits == "+" || digits == ".") return 0;
  return rt::Val(digits);
}

double julianOf(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
  const int a = (14 - m) / 12;
  const long yy = y + 4800 - a;
  const long mm = m + 12 * a - 3;
  return static_cast<double>(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

void dateOf(double julian, int& year, int& month, int& day) {
  const long j = static_cast<long>(julian);
  const long a = j + 32044;
  const long b = (4 * a + 3) / 146097;
  const long c = a - 146097 * b / 4;
  const long d = (4 * c + 3) / 1461;
  const long e = c - 1461 * d / 4;
  const long m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

std::string dtos(double julian) {
  if (julian <= 0) return std::string(8, ' ');
  int y = 0, m = 0, d = 0;
  dateOf(julian, y, m, d);
  if (y < 1 || y > 9999) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

int secondsOfDay(double stamp) {
  return static_cast<int>(std::llround((stamp - std::floor(stamp)) * 86400.0) % 86400);
}

std::string timeOfDay(double stamp) {
  const int seconds = secondsOfDay(stamp);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

double julianOfDtos(std::string_view s) {
  if (s.size() < 8) return 0;
  for (size_t i = 0; i < 8; ++i)
    if (s[i] < '0' || s[i] > '9') return 0;
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  const int y = num(0, 4), m = num(4, 2), d = num(6, 2);
  const double j = julianOf(y, m, d);
  if (j == 0) return 0;
  int y2 = 0, m2 = 0, d2 = 0;
  dateOf(j, y2, m2, d2);
  return (y2 == y && m2 == m && d2 == d) ? j : 0;  // 31 February is no date
}

double decodeNumber(const FieldDef& f, std::string_view raw) {
  switch (f.type) {
    case 'N':
    case 'F': return parseNumber(raw);
    case 'I': return raw.size() >= 4 ? static_cast<int32_t>(le32(raw.data())) : 0;
    case 'Y': return raw.size() >= 8 ? static_cast<double>(static_cast<int64_t>(le64(raw.data()))) / 10000 : 0;
    case 'B': {
      const double d = raw.size() >= 8 ? std::bit_cast<double>(le64(raw.data())) : 0;
      return std::isfinite(d) ? d : 0;
    }
    case 'M':
    case 'G':
    case 'P':
    case 'W':
      if (f.length == 4) return raw.size() >= 4 ? le32(raw.data()) : 0;
      return parseNumber(raw);
    default: return decodeField(f, raw).number;  // dates, logicals and texts
  }
}

Value decodeField(const FieldDef& f, std::string_view raw) {
  switch (f.type) {
    case 'T': {
      // A Julian day and the milliseconds since midnight; day 0 is a blank date-time.
      if (raw.size() < 8) return Value::ofDate(0);
      const uint32_t day = le32(raw.data()), ms = le32(raw.data() + 4);
      if (day == 0 || day > 5373484 || ms >= 86400000u) return Value::ofDate(0);
      return Value::ofDate(day + ms / 86400000.0);
    }
    case 'D': return Value::ofDate(julianOfDtos(raw));
    case 'L': {
      const char c = raw.empty() ? ' ' : raw[0];
      return Value::ofLogical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case 'B':
    case 'M':
    case 'G':
    case 'P':
    case 'W': return Value::ofNumber(decodeNumber(f, raw));
    default: return Value::ofText(std::string(raw));
  }
}

}  // namespace xb

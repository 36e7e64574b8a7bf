/*
 * Converts variants to text, numbers, currency, Booleans and dates, and reads those values back
 * from text. Most conversions meet in numberOf, which dereferences the variant, sends text through
 * parseNumber and objects through defaultValue; the public functions then round, range-check or
 * format the double it returns. Two readers of text stand side by side: parseNumber wants the
 * whole text to be a number, while Val takes the leading part, and both end in radixValue or
 * decimalValue. Dates go from parts to a day count in dateOf and back in partsOf, over the same
 * pair of calendar functions. No mutable state is kept between calls, and failures are raised as
 * runtime error numbers.
 */
#include "Platform/Runtime/Convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "Platform/Runtime/ConvertDetail.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace rt {

namespace detail {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The -1 must be filtered out before the digit reaches radixValue, which casts it to unsigned and
// would add a huge number. parseNumber and Val both stop at a digit that is negative or not below
// the radix.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads "&H..." or "&O..." digits at s[i] (just after the prefix); the value is a
// 16-bit number when it fits four hex digits / 16 bits, else a 32-bit one, as the
// original reads such literals. Digits beyond 32 bits raise 6.
double radixValue(std::string_view digits, int radix) {
  uint64_t v = 0;
  for (char c : digits) {
    v = v * radix + static_cast<uint64_t>(hexDigit(c));
    // Testing after each digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit sum cannot wrap however long the text is.
    if (v > 0xFFFFFFFFu) raise(err::Overflow);
  }
  // For hex the count of digits decides, not the value alone: "FFFF" gives -1, but "0FFFF" has
  // five digits and gives 65535. Octal goes by the value only.
  if (v <= 0xFFFF && (radix == 8 || digits.size() <= 4)) return static_cast<int16_t>(v);
  // Values from 0x80000000 up turn negative here: "FFFFFFFF" gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

std::optional<double> parseNumber(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  s = s.substr(b, e - b);
  // The sign test below reads s[0] without a bounds check and relies on this return.
  if (s.empty()) return std::nullopt;

  // A bare "&H" is too short for this branch and falls to the decimal reader, which finds no digit
  // and gives nullopt.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    const std::string_view digits = s.substr(2);
    for (char c : digits) {
      const int d = hexDigit(c);
      if (d < 0 || d >= radix) return std::nullopt;
    }
    // Too many radix digits count as "not a number" here, so numberOf raises 13 for them, whereas
    // Val lets the overflow error 6 of radixValue through.
    try {
      return radixValue(digits, radix);
    } catch (const Error&) {
      return std::nullopt;
    }
  }

  // Sign, digits with thousands separators, decimal point, exponent; the text must
  // end after the number.
  std::string clean;
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') clean += s[i++];
  bool digits = false;
  // A comma is accepted only after a digit and is then dropped without regard to grouping, so
  // "1,234" and "12,34" both read as 1234.
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == ',' && digits)); ++i)
    if (s[i] != ',') clean += s[i], digits = true;
  if (i < s.size() && s[i] == '.') {
    clean += s[i++];
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean += s[i], digits = true;
  }
  if (!digits) return std::nullopt;
  // "D" marks an exponent as "E" does; both are written as "e", the one form that from_chars and
  // the magnitude scan in decimalValue look for.
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    clean += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    const size_t expStart = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean += s[i];
    // An exponent mark without digits spoils the whole text here; Val reads "1e" as 1 instead.
    if (i == expStart) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return decimalValue(clean);
}

// Expects text already reduced to sign, digits, point and "e" exponent with at least one digit, as
// parseNumber and Val build it; the error code of from_chars is tested for out-of-range only.
double decimalValue(const std::string& clean) {
  const char* first = clean.data();
  const char* last = first + clean.size();
  bool negative = false;
  // from_chars accepts no leading "+", so the sign is taken off first and applied again at the
  // end. The scan below then starts at a digit or the point.
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  double v = 0;
  if (std::from_chars(first, last, v).ec == std::errc::result_out_of_range) {
    // Out of range either way: decide by the decimal magnitude whether the number
    // is too large (the runtime's overflow) or too small (it reads as zero).
    const std::string_view text(first, static_cast<size_t>(last - first));
    const size_t e = text.find('e');
    // Estimates the power of ten of the number. "1e400" has one integer digit and exponent 400, so
    // magnitude 401 raises 6; "0.001e-400" has two zeros after the point, so -2 - 400 = -402 gives
    // zero. Leading integer zeros are not counted.
    int64_t intDigits = 0, fracZeros = 0;
    bool point = false, significant = false;
    for (char c : text.substr(0, e)) {
      if (c == '.') {
        point = true;
        continue;
      }
      significant |= c != '0';
      if (!point && significant) ++intDigits;
      else if (point && !significant) ++fracZeros;
    }
    // At most one of the two counts is above zero, since zeros after the point stop counting once
    // a significant digit was seen.
    int64_t magnitude = intDigits > 0 ? intDigits : -fracZeros;
    if (e != std::string_view::npos) {
      int64_t exp = 0;
      const std::string_view digits = text.substr(e + 1);
      const bool negExp = digits.starts_with('-');
      // The cap keeps exp from overflowing for an exponent of any length. A sign character fails
      // the digit test and is skipped.
      for (char c : digits)
        if (c >= '0' && c <= '9') exp = std::min<int64_t>(exp * 10 + (c - '0'), 1000000);
      magnitude += negExp ? -exp : exp;
    }
    if (magnitude > 0) raise(err::Overflow);
    v = 0;
  }
  return negative ? -v : v;
}

// The shortest text with up to `digits` significant digits, in exponent form
// outside the range the original writes out in full.
std::string floatText(double v, int digits) {
  // Catches negative zero too, which to_chars would write as "-0".
  if (v == 0) return "0";
  char buf[64];
  // The general format with a precision drops trailing zeros and picks the exponent form when the
  // exponent is below -4 or not below `digits`: with 7 digits, 12345678 becomes "1.234568e+07".
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  std::string s(buf, r.ptr);
  // The exponent has two digits at least already ("1e+20"); the original writes "E".
  if (const size_t e = s.find('e'); e != std::string::npos) s[e] = 'E';
  return s;
}

std::string currencyText(Currency c) {
  const bool negative = c.scaled < 0;
  // The negation is done in unsigned arithmetic because the lowest int64_t has no positive
  // counterpart.
  const uint64_t mag = negative ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
  std::string s = std::to_string(mag / 10000);
  std::string frac = std::to_string(mag % 10000);
  // The remainder loses its leading zeros in to_string and needs them back: scaled 10500 splits
  // into 1 and 500, is padded to "0500" and ends as "1.05".
  frac.insert(0, 4 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) s += "." + frac;
  return negative ? "-" + s : s;
}

// The value of an object's default member; 13 when it has none.
Variant defaultValue(const Variant& v) {
  const Ref<Object>& o = v.asObject();
  if (!o) raise(err::ObjectNotSet);
  std::vector<Variant> args;
  Variant value;
  try {
    value = o->invoke(DISPID_VALUE, InvokeKind::PropertyGet, args);
  } catch (const Error& e) {
    // Only the lack of a default member becomes a type mismatch; an error raised inside the member
    // itself passes on unchanged.
    if (e.number() == err::NoSuchMember) raise(err::TypeMismatch);
    throw;
  }
  // A default member that yields another object is refused, not resolved in turn.
  if (value.isObject()) raise(err::TypeMismatch);
  return value;
}

// A Date counts as its day number and a Boolean as -1 or 0. Types without a case, such as arrays,
// raise 13.
double numberOf(const Variant& in) {
  const Variant& v = in.deref();
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return v.asBool() ? -1 : 0;
    case VarType::Integer: return v.asInteger();
    case VarType::Long: return v.asLong();
    case VarType::Byte: return v.asByte();
    case VarType::Single: return v.asSingle();
    case VarType::Double: return v.asDouble();
    case VarType::Currency: return static_cast<double>(v.asCurrency().scaled) / 10000.0;
    case VarType::Date: return v.asDate().days;
    case VarType::String: {
      const auto n = parseNumber(v.asString());
      if (!n) raise(err::TypeMismatch);
      return *n;
    }
    case VarType::Object: return numberOf(defaultValue(v));
    default: raise(err::TypeMismatch);
  }
}

}  // namespace detail

using namespace detail;

namespace {

template <class T>
T roundedInto(const Variant& v) {
  const double r = std::nearbyint(numberOf(v));  // the default mode rounds half to even
  // Written as a negated range test so that NaN, for which both comparisons are false, raises as
  // well. The test follows the rounding: for int16_t, 32767.4 becomes 32767 and passes, while
  // 32767.5 becomes 32768 and raises 6.
  if (!(r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max())) raise(err::Overflow);
  return static_cast<T>(r);
}

constexpr int64_t kUnixEpochSerial = 25569;  // 1/1/1970 as days since 12/30/1899

// Days since 1/1/1970 of a civil date, and back (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last. 1/1/1970 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
  // 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil, with the same eras of 400 years or 146097 days. Day 0 gives doe
// 135080, yoe 369, doy 306 and mp 10, hence January 1; the month test then adds the year back,
// giving 1970.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // The shift by 146096 makes the division round down for negative values, where C++ would round
  // toward zero.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// "m/d/yyyy", "yyyy-mm-dd" and/or "h:mm[:ss] [AM|PM]"; nullopt for anything else.
std::optional<DateValue> parseDate(std::string_view text) {
  // Upper-casing lets the AM/PM test below compare one spelling only.
  const std::string s = ucase(trim(text));
  size_t i = 0;
  auto number = [&](int& out, size_t maxDigits) {
    const size_t start = i;
    out = 0;
    while (i < s.size() && i - start < maxDigits && s[i] >= '0' && s[i] <= '9') out = out * 10 + (s[i++] - '0');
    return i > start;
  };
  auto skipBlanks = [&] {
    while (i < s.size() && s[i] == ' ') ++i;
  };
  // A text with only a time keeps 12/30/1899, which is serial 0, so the result is just the
  // fraction of a day.
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, se = 0;
  bool haveDate = false, haveTime = false;
  int a = 0, b = 0, c = 0;
  const size_t start = i;
  if (number(a, 4) && i < s.size() && (s[i] == '/' || s[i] == '-')) {
    const char sep = s[i++];
    if (!number(b, 2) || i >= s.size() || s[i] != sep) return std::nullopt;
    ++i;
    if (!number(c, 4)) return std::nullopt;
    // With "-", the first number must be a year of at least 100, so "12-17-2026" is refused. With
    // "/", a year below 100 gets a century: 29 becomes 2029 and 30 becomes 1930.
    if (sep == '-' && a >= 100) y = a, mo = b, d = c;
    else if (sep == '/') mo = a, d = b, y = c < 30 ? 2000 + c : c < 100 ? 1900 + c : c;
    else return std::nullopt;
    haveDate = true;
    skipBlanks();
  } else {
    // The digits just read may be an hour, as in "3:04", so reading starts over for the time part.
    i = start;
  }
  if (i < s.size()) {
    if (!number(h, 2) || i >= s.size() || s[i] != ':') return std::nullopt;
    ++i;
    if (!number(mi, 2)) return std::nullopt;
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (!number(se, 2)) return std::nullopt;
    }
    skipBlanks();
    // At the end of the text i equals s.size(), which compare accepts as an empty piece, so no
    // bounds test is needed.
    if (s.compare(i, 2, "AM") == 0 || s.compare(i, 2, "PM") == 0) {
      if (h < 1 || h > 12) return std::nullopt;
      // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
      h = h % 12 + (s[i] == 'P' ? 12 : 0);
      i += 2;
    }
    if (i != s.size()) return std::nullopt;
    haveTime = true;
  }
  if (!haveDate && !haveTime) return std::nullopt;
  // dateOf checks the ranges and the length of the month; its error becomes nullopt, so that CDate
  // can still try the text as a number.
  try {
    return dateOf(y, mo, d, h, mi, se);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::string CStr(const Variant& in) {
  const Variant& v = in.deref();
  switch (v.type()) {
    case VarType::Empty: return {};
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return v.asBool() ? "True" : "False";
    case VarType::Integer: return std::to_string(v.asInteger());
    case VarType::Long: return std::to_string(v.asLong());
    case VarType::Byte: return std::to_string(v.asByte());
    // Seven digits hide the noise of widening a Single: 0.1 would show as 0.100000001490116 with
    // fifteen.
    case VarType::Single: return floatText(v.asSingle(), 7);
    case VarType::Double: return floatText(v.asDouble(), 15);
    case VarType::Currency: return currencyText(v.asCurrency());
    case VarType::Date: return Format(v, "General Date");
    case VarType::String: return v.asString();
    case VarType::Object: return CStr(defaultValue(v));
    default: raise(err::TypeMismatch);
  }
}

int16_t CInt(const Variant& v) { return roundedInto<int16_t>(v); }
int32_t CLng(const Variant& v) { return roundedInto<int32_t>(v); }
uint8_t CByte(const Variant& v) { return roundedInto<uint8_t>(v); }

double CDbl(const Variant& v) { return numberOf(v); }

Currency CCur(const Variant& v) {
  // Scaling before rounding puts the rounding at the fourth decimal, the unit in which Currency is
  // stored: 1.5 becomes 15000.
  const double scaled = std::nearbyint(numberOf(v) * 10000.0);
  // 2^63 is exactly representable; the range check keeps the cast defined.
  if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) raise(err::Overflow);
  return Currency{static_cast<int64_t>(scaled)};
}

bool CBool(const Variant& in) {
  const Variant& v = in.deref();
  if (v.type() == VarType::Boolean) return v.asBool();
  if (v.type() == VarType::String) {
    const std::string t = trim(v.asString());
    if (equalsNoCase(t, "True")) return true;
    if (equalsNoCase(t, "False")) return false;
  }
  // Other text must be a number: "0" gives False, "2" gives True, and a word raises 13.
  return numberOf(v) != 0;
}

DateValue CDate(const Variant& in) {
  const Variant& v = in.deref();
  if (v.type() == VarType::Date) return v.asDate();
  if (v.type() == VarType::String) {
    // The date form is tried first. "45000" has neither a date separator nor a colon, so it falls
    // through and is taken as a day count.
    if (auto d = parseDate(v.asString())) return *d;
    if (auto n = parseNumber(v.asString())) return DateValue{*n};
    raise(err::TypeMismatch);
  }
  return DateValue{numberOf(v)};
}

// Narrower than numberOf: a Date or an object gives false here although numberOf can convert it.
bool isNumeric(const Variant& in) {
  const Variant& v = in.deref();
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return true;
    case VarType::String: return parseNumber(v.asString()).has_value();
    default: return false;
  }
}

// Its digits as an integer are exact in a double, and so is the power of ten that
// divides them, so the one division rounds as reading the text does. False for
// any other text.
bool readPlainDecimal(std::string_view s, double& value) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                      1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = 0, end = s.size();
  while (i < end && s[i] == ' ') ++i;
  while (end > i && s[end - 1] == ' ') --end;
  const bool negative = i < end && s[i] == '-';
  if (negative || (i < end && s[i] == '+')) ++i;
  // Digits, a point, digits; a mantissa that wraps has too many digits anyway.
  uint64_t mantissa = 0;
  const auto digitsOn = [&s, &i, end, &mantissa] {
    const size_t from = i;
    // The unsigned subtraction wraps characters below "0" to large values, so one comparison
    // rejects everything that is not a digit.
    for (unsigned d; i < end && (d = static_cast<unsigned char>(s[i]) - unsigned{'0'}) <= 9; ++i)
      mantissa = mantissa * 10 + d;
    return i - from;
  };
  const size_t whole = digitsOn();
  const bool point = i < end && s[i] == '.';
  const size_t decimals = point ? (++i, digitsOn()) : 0;
  if (i != end) return false;  // anything else: a second point, a sign, a blank inside
  // Fifteen digits stay below 2^53, so the mantissa is exact as a double, and the limit also keeps
  // the index into kPow10 in range. "5." and ".5" pass; a lone "." has no digit and fails.
  if (whole + decimals == 0 || whole + decimals > 15) return false;
  if (mantissa == 0) {
    value = 0.0;  // no negative zero
    return true;
  }
  double v = static_cast<double>(mantissa);
  if (decimals > 0) v /= kPow10[decimals];
  value = negative ? -v : v;
  return true;
}

std::optional<double> plainDecimal(std::string_view s) {
  double value;
  if (readPlainDecimal(s, value)) return value;
  return std::nullopt;
}

double Val(std::string_view text) {
  // A shortcut for common input; text it refuses takes the full route below.
  if (double plain; readPlainDecimal(text, plain)) return plain;
  // Drop the characters Val skips wherever they stand, then read the leading number.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;

  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    size_t i = 2;
    while (i < s.size() && hexDigit(s[i]) >= 0 && hexDigit(s[i]) < radix) ++i;
    // Without a digit after the prefix the view is empty and the result is 0; "&H1G" stops at the
    // "G" and gives 1.
    return radixValue(std::string_view(s).substr(2, i - 2), radix);
  }

  std::string clean;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
  bool digits = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean += s[i], digits = true;
  if (i < s.size() && s[i] == '.') {
    clean += s[i++];
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean += s[i], digits = true;
  }
  if (!digits) return 0;
  // An exponent counts only with at least one digit ("1e" reads as 1).
  if (i + 1 < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    // The exponent is read ahead into its own string and joined only when a digit was found, so
    // "1e+" leaves clean as "1".
    size_t j = i + 1;
    std::string exp = "e";
    if (s[j] == '+' || s[j] == '-') exp += s[j++];
    const size_t expStart = j;
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) exp += s[j];
    if (j > expStart) clean += exp;
  }
  const double v = decimalValue(clean);
  return v == 0 ? 0.0 : v;  // no negative zero
}

std::string fixedText(double value, int decimals) {
  // The upper limit also bounds the text: sign, 309 digits, point and 30 decimals make 341
  // characters, which fit into buf, so the result code needs no test.
  if (decimals < 0 || decimals > 30) raise(err::InvalidCall);
  // The largest double has 309 digits before the point.
  char buf[320 + 30];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::string Str(const Variant& in) {
  const Variant& v = in.deref();
  switch (v.type()) {
    // Boolean and Date text gets no leading blank, and Null raises 94 inside CStr.
    case VarType::Boolean:
    case VarType::Date:
    case VarType::Null: return CStr(v);
    // Text is turned into a number first, so "12" comes back as " 12" and text that is no number
    // raises 13.
    case VarType::String: return Str(Variant(CDbl(v)));
    default: {
      const std::string s = v.isEmpty() ? "0" : CStr(v);
      return s.starts_with('-') ? s : " " + s;
    }
  }
}

DateParts partsOf(DateValue d) {
  DateParts p;
  double dayPart = std::trunc(d.days);
  // The fraction counts forward from the day's start even for negative dates, hence fabs: -1.25 is
  // 6:00 on 12/29/1899.
  int64_t secs = std::llround(std::fabs(d.days - dayPart) * 86400.0);
  // Rounding to whole seconds can reach midnight: 0.999999 days gives 86400 seconds, which becomes
  // 0:00 of the next day.
  if (secs >= 86400) {
    secs -= 86400;
    dayPart += 1;
  }
  const auto days = static_cast<int64_t>(dayPart);
  civilFromDays(days - kUnixEpochSerial, p.year, p.month, p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  // 12/30/1899 was a Saturday.
  p.weekday = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
  return p;
}

DateValue dateOf(int year, int month, int day, int hour, int minute, int second) {
  const bool inRange = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
  const bool validTime = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
  if (!inRange || !validTime) raise(err::InvalidCall);
  const int64_t serial = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                         kUnixEpochSerial;
  int y, m, d;
  // daysFromCivil carries surplus days into the next month, so converting back exposes a day that
  // does not exist: 2/30/2026 returns as March 2, and 2 differs from 30.
  civilFromDays(serial - kUnixEpochSerial, y, m, d);
  if (d != day) raise(err::InvalidCall);  // the 31st of a shorter month, February 29th
  // 6:00 on 12/29/1899 has serial -1 and time 0.25, which gives -1.25, the form that partsOf reads
  // back.
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before 12/30/1899 the time still counts forward from the day's start.
  return DateValue{serial >= 0 ? static_cast<double>(serial) + time : static_cast<double>(serial) - time};
}

}  // namespace rt

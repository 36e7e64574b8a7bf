// Format: numbers and dates shaped by a pattern, as the original's Format does.
#include <charconv>
#include <cmath>
#include <vector>

#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/ConvertDetail.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace rt {

namespace {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// Indexed by weekday - 1, so weekday 1 is Sunday.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Splits a pattern at `;` outside quotes and escapes.
std::vector<std::string> sections(std::string_view pattern) {
  // Starts with one empty section, so even an empty pattern yields an element and formatNumber can
  // read parts[0] unconditionally.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == ';') {
      out.emplace_back();
      continue;
    }
    // Quotes and backslashes are copied along with what they protect, because formatSection parses
    // them again. Dropping them here would turn quoted text into placeholders.
    out.back() += c;
    if (c == '\\' && i + 1 < pattern.size()) {
      out.back() += pattern[++i];
    } else if (c == '"') {
      for (++i; i < pattern.size(); ++i) {
        out.back() += pattern[i];
        if (pattern[i] == '"') break;
      }
    }
  }
  return out;
}

// True when a pattern shapes a date or time: it holds date letters and no digit
// placeholders (outside quotes and escapes).
bool isDatePattern(std::string_view pattern) {
  bool dateLetters = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '"') {
      i = pattern.find('"', i + 1);
      if (i == std::string_view::npos) break;
    } else if (c == '0' || c == '#') {
      // One digit placeholder settles it at once, whatever date letters came before: "d0" is a
      // number pattern in which the d is literal.
      return false;
    } else if (std::string_view("dDmMyYhHnNsSqQwWcC").find(c) != std::string_view::npos ||
               pattern.substr(i).starts_with("AM/PM") || pattern.substr(i).starts_with("am/pm") ||
               pattern.substr(i).starts_with("A/P") || pattern.substr(i).starts_with("a/p")) {
      dateLetters = true;
    }
  }
  return dateLetters;
}

// ---- Dates ----

struct DateToken {
  char letter = 0;  // lower-case pattern letter; 0 for literal text, 'a' for AM/PM
  int count = 0;
  std::string text;  // literal text, or the AM/PM pattern as written
};

// Cuts a date pattern into runs of one letter and stretches of literal text, then settles which
// "m" runs mean minutes. "h:mm" becomes h×1, literal ":", and m×2, which the second pass turns
// into n×2.
std::vector<DateToken> dateTokens(std::string_view p) {
  std::vector<DateToken> tokens;
  // Adjacent literal characters are merged into one token; a new one starts only after a letter
  // token.
  auto literal = [&](std::string_view t) {
    if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
    tokens.back().text += t;
  };
  for (size_t i = 0; i < p.size();) {
    const std::string_view rest = p.substr(i);
    const char c = p[i];
    const char lower = asciiLower(c);
    // Tested before the single letters so that the M's of a marker are not taken for months.
    if (rest.starts_with("AM/PM") || rest.starts_with("am/pm") || rest.starts_with("A/P") ||
        rest.starts_with("a/p") || rest.starts_with("AMPM") || rest.starts_with("ampm")) {
      const size_t n = (rest[1] == '/') ? 3 : (rest.substr(0, 4) == "AMPM" || rest.substr(0, 4) == "ampm") ? 4 : 5;
      tokens.push_back({'a', 1, std::string(rest.substr(0, n))});
      i += n;
    } else if (std::string_view("dmyhnsqwc").find(lower) != std::string_view::npos) {
      size_t n = 1;
      while (i + n < p.size() && (p[i + n] | 0x20) == lower) ++n;
      tokens.push_back({lower, static_cast<int>(n), {}});
      i += n;
    } else if (c == '\\' && i + 1 < p.size()) {
      literal(p.substr(i + 1, 1));
      i += 2;
    } else if (c == '"') {
      const size_t end = p.find('"', i + 1);
      literal(p.substr(i + 1, (end == std::string_view::npos ? p.size() : end) - i - 1));
      i = end == std::string_view::npos ? p.size() : end + 1;
    } else {
      literal(p.substr(i, 1));
      ++i;
    }
  }
  // "m" after an hour or before a second is the minute.
  for (size_t k = 0; k < tokens.size(); ++k) {
    // Runs of three or more remain month names. Literals are skipped when looking for neighbours,
    // so in "m/d/yyyy h:mm" the first m sees d and stays the month, while the second sees h across
    // the colon and becomes the minute.
    if (tokens[k].letter != 'm' || tokens[k].count > 2) continue;
    int prev = static_cast<int>(k) - 1, next = static_cast<int>(k) + 1;
    while (prev >= 0 && tokens[prev].letter == 0) --prev;
    while (next < static_cast<int>(tokens.size()) && tokens[next].letter == 0) ++next;
    if ((prev >= 0 && tokens[prev].letter == 'h') ||
        (next < static_cast<int>(tokens.size()) && tokens[next].letter == 's'))
      tokens[k].letter = 'n';
  }
  return tokens;
}

std::string twoDigits(int n) {
  return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// Declared ahead because the two functions call each other: the letter "c" leads to generalDate,
// which formats with fixed patterns. Those contain no "c", so the recursion ends.
std::string formatDate(DateValue value, std::string_view pattern);

std::string generalDate(DateValue v) {
  const DateParts p = partsOf(v);
  // Day number 0 counts as having no date, so such a value shows its time alone, and exactly 0
  // gives "12:00:00 AM". A date at midnight shows no time.
  const bool hasDate = std::trunc(v.days) != 0;
  const bool hasTime = p.hour || p.minute || p.second;
  if (hasDate && hasTime) return formatDate(v, "m/d/yyyy h:nn:ss AM/PM");
  if (hasDate) return formatDate(v, "m/d/yyyy");
  return formatDate(v, "h:nn:ss AM/PM");
}

std::string formatDate(DateValue value, std::string_view pattern) {
  const DateParts p = partsOf(value);
  const std::vector<DateToken> tokens = dateTokens(pattern);
  bool twelveHour = false;
  // The whole pattern is scanned first because the AM/PM marker usually follows the hour it
  // affects.
  for (const DateToken& t : tokens) twelveHour |= t.letter == 'a';

  std::string out;
  for (const DateToken& t : tokens) {
    const int n = t.count;
    switch (t.letter) {
      case 0: out += t.text; break;
      case 'd':
        if (n <= 2) out += n == 1 ? std::to_string(p.day) : twoDigits(p.day);
        else if (n == 3) out += std::string(kDayNames[p.weekday - 1]).substr(0, 3);
        else if (n == 4) out += kDayNames[p.weekday - 1];
        else out += formatDate(value, n == 5 ? "m/d/yyyy" : "dddd, mmmm d, yyyy");
        break;
      case 'm':
        if (n <= 2) out += n == 1 ? std::to_string(p.month) : twoDigits(p.month);
        else out += n == 3 ? std::string(kMonthNames[p.month - 1]).substr(0, 3) : kMonthNames[p.month - 1];
        break;
      case 'y':
        // A single y is the day of the year, counted from 1 January as day 1: for 1 February the
        // difference is 31, so 32 is written.
        if (n == 1) out += std::to_string(static_cast<int>(std::trunc(value.days)) -
                                          static_cast<int>(std::trunc(dateOf(p.year, 1, 1).days)) + 1);
        else out += n == 2 ? twoDigits(p.year % 100) : std::to_string(p.year);
        break;
      case 'h': {
        int h = p.hour;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        out += n == 1 ? std::to_string(h) : twoDigits(h);
        break;
      }
      case 'n': out += n == 1 ? std::to_string(p.minute) : twoDigits(p.minute); break;
      case 's': out += n == 1 ? std::to_string(p.second) : twoDigits(p.second); break;
      // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
      case 'q': out += std::to_string((p.month - 1) / 3 + 1); break;
      case 'w': out += std::to_string(p.weekday); break;
      case 'c': out += generalDate(value); break;
      case 'a': {
        const bool pm = p.hour >= 12;
        const bool upper = t.text[0] == 'A';
        // Three characters mean the A/P form, which writes one letter. The case follows the
        // marker's first character.
        if (t.text.size() == 3) out += pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
        else out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
        break;
      }
    }
  }
  return out;
}

// ---- Numbers ----

// Digits of |v| rounded half away from zero to `places` decimals: integer part
// without leading zeros ("" for zero) and exactly `places` decimals.
void roundedDigits(double v, int places, std::string& intPart, std::string& fracPart) {
  // Fixed notation can need over 300 characters for the largest and smallest doubles, hence the
  // size.
  char buf[400];
  // Without a precision, to_chars gives the shortest decimal that reads back as the same double,
  // and rounding works on that text. So 1.005 at two places becomes 1.01, although its binary
  // value lies slightly below 1.005.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  const size_t point = s.find('.');
  std::string digits(s.substr(0, point));
  std::string frac = point == std::string_view::npos ? std::string() : std::string(s.substr(point + 1));
  // Must be decided before the resize below cuts off the digit it looks at.
  const bool roundUp = frac.size() > static_cast<size_t>(places) && frac[places] >= '5';
  frac.resize(static_cast<size_t>(places), '0');
  digits += frac;
  if (roundUp) {
    // Carries through trailing nines, across the decimal point if need be. For 9.996 at two places
    // the digits "999" become "000" and gain a leading 1, and "1000" then splits into "10" and
    // "00".
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) digits.insert(digits.begin(), '1');
    else ++digits[i - 1];
  }
  intPart = digits.substr(0, digits.size() - places);
  fracPart = digits.substr(digits.size() - places);
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

// One piece of a number section. Only Literal uses the text; grouping commas leave no token and
// just set a flag.
struct NumToken {
  enum Kind { Zero, Hash, Point, Percent, Literal } kind;
  std::string text;
};

// Writes the magnitude of v through one section and never a minus sign; that is left to
// formatNumber. allZero reports whether the rounded digits are all zero. The work goes in order:
// tokenize, count placeholders, round to the fraction's width, pad or trim, then fill the slots.
std::string formatSection(double v, std::string_view section, bool& allZero) {
  std::vector<NumToken> tokens;
  bool grouping = false, percent = false, seenPoint = false, seenDigit = false;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '0' || c == '#') {
      tokens.push_back({c == '0' ? NumToken::Zero : NumToken::Hash, {}});
      seenDigit = true;
    } else if (c == '.' && !seenPoint) {
      tokens.push_back({NumToken::Point, {}});
      seenPoint = true;
    } else if (c == ',' && seenDigit && !seenPoint) {
      grouping = true;
    } else if (c == '%') {
      tokens.push_back({NumToken::Percent, {}});
      percent = true;
    } else if (c == '\\' && i + 1 < section.size()) {
      tokens.push_back({NumToken::Literal, std::string(1, section[++i])});
    } else if (c == '"') {
      const size_t end = section.find('"', i + 1);
      // With no closing quote, end is npos and the length becomes huge, so substr takes the rest
      // of the section.
      tokens.push_back({NumToken::Literal, std::string(section.substr(i + 1, end - i - 1))});
      i = end == std::string_view::npos ? section.size() : end;
    } else {
      tokens.push_back({NumToken::Literal, std::string(1, c)});
    }
  }
  // Scaled before rounding, so the places count on the percentage: 0.1256 through "0.0%" gives
  // "12.6%".
  if (percent) v *= 100;

  // Placeholders of the integer part, those from its first "0" on (always shown),
  // and of the fraction (up to its last "0" always shown).
  int intSlots = 0, intZeros = 0, fracSlots = 0, fracMin = 0;
  bool inFraction = false;
  for (const NumToken& t : tokens) {
    if (t.kind == NumToken::Point) inFraction = true;
    if (t.kind != NumToken::Zero && t.kind != NumToken::Hash) continue;
    if (inFraction) {
      ++fracSlots;
      // Holds the position of the last "0" seen. In "0.0#" there are two fraction slots with a
      // minimum of one, so 1.5 shows as "1.5" and 2 as "2.0".
      if (t.kind == NumToken::Zero) fracMin = fracSlots;
    } else {
      ++intSlots;
      if (t.kind == NumToken::Zero || intZeros > 0) ++intZeros;
    }
  }

  std::string intDigits, fracDigits;
  roundedDigits(v, fracSlots, intDigits, fracDigits);
  // Taken before padding and grouping, since roundedDigits gives an empty integer part for zero
  // and the padding would fill it.
  allZero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
  if (static_cast<int>(intDigits.size()) < intZeros) intDigits.insert(0, intZeros - intDigits.size(), '0');
  while (static_cast<int>(fracDigits.size()) > fracMin && fracDigits.back() == '0') fracDigits.pop_back();
  // Runs after zero padding so that the padding is grouped too: 12 through "0,000" is padded to
  // "0012" and becomes "0,012". Inserting from the right leaves the positions still to come
  // unchanged.
  if (grouping)
    for (int k = static_cast<int>(intDigits.size()) - 3; k > 0; k -= 3) intDigits.insert(k, ",");

  // The first integer placeholder takes the digits the others have no room for.
  std::string out;
  int intSlot = 0, fracSlot = 0;
  // Positive when there are more digits than slots, negative when there are fewer. With "000-0000"
  // and 12345678 it is 1: the first slot writes "12", each later slot takes the digit one place
  // further on, and the result is "1234-5678". With "###" and 5 it is -2, so the first two slots
  // write nothing.
  const int excess = static_cast<int>(intDigits.size()) - intSlots;
  inFraction = false;
  for (const NumToken& t : tokens) {
    switch (t.kind) {
      case NumToken::Literal: out += t.text; break;
      case NumToken::Percent: out += '%'; break;
      case NumToken::Point:
        out += '.';
        inFraction = true;
        break;
      case NumToken::Zero:
      case NumToken::Hash:
        if (inFraction) {
          if (fracSlot < static_cast<int>(fracDigits.size())) out += fracDigits[fracSlot];
          ++fracSlot;
        } else if (grouping) {
          // Grouped digits no longer line up with slots, so the first integer slot writes them all
          // and the rest write nothing.
          if (intSlot++ == 0) out += intDigits;
        } else {
          if (intSlot == 0 && excess > 0) out += intDigits.substr(0, excess + 1);
          else if (intSlot + excess >= 0) out += intDigits[intSlot + excess];
          ++intSlot;
        }
        break;
    }
  }
  return out;
}

std::string formatNumber(double v, std::string_view pattern) {
  const std::vector<std::string> parts = sections(pattern);
  // A negative section gets the magnitude and must show the sign itself: -5 through
  // "$#,##0.00;($#,##0.00)" gives "($5.00)". An empty section falls through to the first one.
  if (v < 0 && parts.size() >= 2 && !parts[1].empty()) {
    bool zero;
    return formatSection(-v, parts[1], zero);
  }
  if (v == 0 && parts.size() >= 3 && !parts[2].empty()) {
    bool zero;
    return formatSection(0, parts[2], zero);
  }
  bool zero;
  const std::string s = formatSection(v, parts[0], zero);
  // No minus is written when rounding leaves only zeros, so -0.001 through "0.00" is "0.00".
  return v < 0 && !zero ? "-" + s : s;
}

// The named forms; nullopt when the pattern is none of them.
std::optional<std::string> namedFormat(const Variant& v, std::string_view name) {
  struct Named {
    const char* name;
    const char* pattern;
    bool date;
  };
  static constexpr Named kNamed[] = {
      {"Fixed", "0.00", false},
      {"Standard", "#,##0.00", false},
      {"Percent", "0.00%", false},
      {"Currency", "$#,##0.00;($#,##0.00)", false},
      {"Long Date", "dddd, mmmm d, yyyy", true},
      {"Medium Date", "dd-mmm-yy", true},
      {"Short Date", "m/d/yyyy", true},
      {"Long Time", "h:nn:ss AM/PM", true},
      {"Medium Time", "hh:nn AM/PM", true},
      {"Short Time", "hh:nn", true},
  };
  for (const Named& n : kNamed)
    if (equalsNoCase(name, n.name)) return n.date ? formatDate(CDate(v), n.pattern) : formatNumber(CDbl(v), n.pattern);
  // Kept out of the table because its pattern depends on whether the value has a date, a time or
  // both.
  if (equalsNoCase(name, "General Date")) return generalDate(CDate(v));
  if (equalsNoCase(name, "General Number")) return detail::floatText(CDbl(v), 15);
  struct Words {
    const char* name;
    const char* yes;
    const char* no;
  };
  static constexpr Words kWords[] = {{"True/False", "True", "False"}, {"Yes/No", "Yes", "No"}, {"On/Off", "On", "Off"}};
  for (const Words& w : kWords)
    if (equalsNoCase(name, w.name)) return CDbl(v) != 0 ? w.yes : w.no;
  return std::nullopt;
}

}  // namespace

std::string Format(const Variant& in, std::string_view pattern) {
  const Variant& v = in.deref();
  if (v.isEmpty() || v.isNull()) return {};
  if (pattern.empty()) return CStr(v);
  const bool text = v.type() == VarType::String;
  try {
    // Names must be tried first: "Fixed" contains a d and would otherwise pass for a date pattern.
    if (auto named = namedFormat(v, pattern)) return *named;
    if (isDatePattern(pattern)) return formatDate(CDate(v), pattern);
    return formatNumber(CDbl(v), pattern);
  } catch (const Error& e) {
    // Text that is neither a number nor a date comes back as it is.
    if (text && e.number() == err::TypeMismatch) return v.asString();
    throw;
  }
}

}  // namespace rt

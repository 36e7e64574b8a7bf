// Conversions between variants, numbers and text with the original language
// runtime's rules: the one place where the pack turns a value into text or a
// text into a number.
//
// Locale. Where the original follows the user's locale (decimal point, date
// order, AM/PM), this runtime uses the fixed United States English conventions:
// "." as decimal point, "," as thousands separator, dates as month/day/year and
// times with AM/PM ("12/17/2026 3:04:05 PM"). Results thus do not depend on the
// machine a batch runs on.
//
// Errors: a Null value raises 94, a value that cannot be converted 13, a number
// outside the target type 6, a null object reference 91.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Runtime/Variant.h"

namespace rt {

// The variant-to-text conversion: Empty gives "", Boolean "True"/"False", numbers
// in decimal (floating-point numbers with up to 15 significant digits, 7 for
// Single, in exponent form "1E+20" outside 1E-5..1E+15), dates in the general
// date form, an object its default member's value (13 when it has none). Null
// raises 94, an Error value or an array 13.
std::string CStr(const Variant& v);

// Whole-number conversions round half to even (2.5 gives 2, 3.5 gives 4) and raise 6
// outside the target range. Text is read as a number (leading and trailing blanks,
// sign, thousands separators, decimal point, exponent, "&H"/"&O" prefixes with Val's
// 16/32-bit rule); text that is no number raises 13. True is -1, False 0, Empty 0.
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
uint8_t CByte(const Variant& v);
double CDbl(const Variant& v);
// Rounded half to even to four decimals; 6 outside the currency range.
Currency CCur(const Variant& v);
// True for a non-zero number or the text "True" (any letter case), False for 0 or
// "False"; other text raises 13.
bool CBool(const Variant& v);
// A date: numbers are days since 12/30/1899; text is a date "m/d/yyyy" or
// "yyyy-mm-dd" and/or a time "h:mm[:ss] [AM|PM]"; anything else raises 13.
DateValue CDate(const Variant& v);

// True when the value converts to a number: numbers, Boolean, Empty and numeric text.
bool isNumeric(const Variant& v);

// The leading number of a text, 0 when there is none. Blanks, tabs and line feeds
// are skipped wherever they stand ("1 2 3" gives 123); reading stops at the first
// character that cannot continue the number ("  12abc" gives 12); an exponent
// ("1e3" gives 1000) and the prefixes "&H" and "&O" are read (up to four hex digits
// are a 16-bit number, so "&HFFFF" gives -1). A result too large raises 6.
double Val(std::string_view text);
// A text that is only a plain decimal between blanks ("  -12.5": a sign, at most
// 15 digits and a point) as Val reads it; none for any other text.
std::optional<double> plainDecimal(std::string_view text);
// The same, the value put in `value`: false for any other text. For callers that
// read many numbers: the value comes back in a register, not through memory.
bool readPlainDecimal(std::string_view text, double& value);

// `value` with exactly `decimals` decimals (0..30, else raises 5), rounded to the
// nearest and written in the C locale's form whatever the process locale: "-" sign,
// "." as decimal point, no thousands separator ("1.50", "-0.25", "1234567.0"). The
// form of numbers in files, tables and PDFs.
std::string fixedText(double value, int decimals);

// A number as text with a leading blank when not negative (" 12", "-3", " 0.5").
std::string Str(const Variant& number);

// A value formatted by a pattern of the original's Format:
//  - numbers: "0" (digit or zero), "#" (digit or nothing), "." decimal point,
//    "," thousands separator, "%" percent, literal text in quotes or after "\",
//    up to three sections "positive;negative;zero"; rounding is half away from zero;
//  - dates and times: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss AM/PM am/pm
//    A/P a/p AMPM, "/" and ":" (m directly after h or before s means minutes);
//  - the named forms "General Number", "Fixed", "Standard", "Percent", "General Date",
//    "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time",
//    "Short Time", "True/False", "Yes/No", "On/Off".
// An empty pattern gives CStr's text; Empty and Null give ""; text that is neither
// a number nor a date is returned unchanged.
std::string Format(const Variant& value, std::string_view pattern = {});

// The original's Like with binary comparison: "?" one character, "*" any text,
// "#" one digit, "[abc]", "[a-z]" and "[!abc]" one character of (not of) a list.
// A malformed list (missing "]", descending range) raises 93.
bool Like(std::string_view text, std::string_view pattern);

// Calendar parts of a date (weekday 1 = Sunday ... 7 = Saturday) and back.
struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
  int weekday = 7;
};
DateParts partsOf(DateValue d);
// Raises 5 for a date outside the years 100..9999 or a time outside 0:00:00..23:59:59.
DateValue dateOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace rt

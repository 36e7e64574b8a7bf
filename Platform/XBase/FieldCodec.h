// The text forms of field values inside a record: numbers as right-aligned text
// with fixed decimals, dates as YYYYMMDD, logicals as T/F. One place for these
// rules, used by the table, the expressions and the index keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/XBase/DbfFormat.h"
#include "Platform/XBase/Value.h"

namespace xb {

// `value` right-aligned in `width` characters with `decimals` decimals (rounded half
// away from zero); nullopt when it does not fit.
std::optional<std::string> formatNumber(double value, int width, int decimals);

// The leading number of a text, as the xBase VAL reads it (0 when there is none).
double parseNumber(std::string_view text);

// Julian day number of a date (0 for an invalid one) and back.
double julianOf(int year, int month, int day);
void dateOf(double julian, int& year, int& month, int& day);
// "YYYYMMDD" of a Julian day number; eight blanks for 0.
std::string dtos(double julian);
// The seconds since midnight of a date-time (a Julian day with the time as its fraction).
int secondsOfDay(double stamp);
// "hhmmss" of a date-time's time of day.
std::string timeOfDay(double stamp);
// Julian day number of "YYYYMMDD"; 0 for blanks or an invalid date.
double julianOfDtos(std::string_view yyyymmdd);

// The value of a field from its bytes in the record (memo fields: their block
// number as a number; the table reads the memo itself).
Value decodeField(const FieldDef& f, std::string_view raw);
// decodeField(f, raw).number, read without building a Value for number fields.
double decodeNumber(const FieldDef& f, std::string_view raw);

}  // namespace xb

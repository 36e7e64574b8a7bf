// Building blocks that the conversions share with Format; not for components.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Runtime/Variant.h"

namespace rt::detail {

// 0..15 for a hex digit, -1 otherwise.
int hexDigit(char c);
// The value of "&H"/"&O" digits: a 16-bit number when it fits, else a 32-bit one.
double radixValue(std::string_view digits, int radix);
// A whole text read as a number (blanks around it allowed); nullopt when it is none.
std::optional<double> parseNumber(std::string_view s);
// An optional sign, digits, point and "e" exponent; 6 when too large, 0 when too small.
double decimalValue(const std::string& clean);
// Up to `digits` significant digits, exponent form "1E+20" where the original uses it.
std::string floatText(double v, int digits);
std::string currencyText(Currency c);
// The numeric value of a variant (13 for text that is no number, 94 for Null).
double numberOf(const Variant& v);
// An object's default member's value (91 for no object, 13 when it has none).
Variant defaultValue(const Variant& v);

}  // namespace rt::detail

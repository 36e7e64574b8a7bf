// The value of an xBase expression. Text is held in the table's code page
// (single-byte, one byte a character), exactly as fields store it, so that
// widths and comparisons count characters; dates are Julian day numbers (0: blank),
// with the time of day as the fraction for date-times.
#pragma once

#include <string>

namespace xb {

struct Value {
  enum class Kind { Text, Number, Logical, Date };
  Kind kind = Kind::Logical;
  std::string text;
  double number = 0;
  bool logical = false;
  bool null = false;  // a null field's value (of its kind, blank), and what is computed from it

  static Value ofText(std::string s) { return Value{Kind::Text, std::move(s), 0, false}; }
  static Value ofNumber(double n) { return Value{Kind::Number, {}, n, false}; }
  static Value ofLogical(bool b) { return Value{Kind::Logical, {}, 0, b}; }
  static Value ofDate(double julian) { return Value{Kind::Date, {}, julian, false}; }
};

}  // namespace xb

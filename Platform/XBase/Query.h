// A query over a table: visits the records that satisfy a condition, in the
// table's selected order (record order without a tag).
//
// Build a condition from outside input with Query::equals, never by pasting the
// input into expression text: a quote in the value could otherwise change what
// the expression asks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Platform/XBase/Table.h"

namespace xb {

class Query {
 public:
  // A condition in the expression language; raises BadExpression.
  Query(Table& table, std::string_view expression);

  // Records whose field equals `value` (UTF-8), by the field's type:
  //  - C, V and M: the texts are equal once both are padded with blanks to the
  //    field's width (the field holds the value followed by blanks only; "OC42"
  //    matches "OC42" but not "OC420"); a memo compares its whole text;
  //  - N and F: the value rounded to the field's decimals equals the field's number
  //    (a value too wide for the field matches nothing); I and B: the numbers are
  //    equal; Y: equal in ten-thousandths;
  //  - D: "YYYYMMDD" ("" matches a blank date); T: "YYYYMMDDhhmmss" (or "YYYYMMDD",
  //    midnight); L: "T", "Y", ".T." or "F", "N", ".F." in any letter case.
  // A null value matches nothing. Raises NoSuchField, and BadValue for a value that
  // cannot be one of the field's type and for G and Q fields (bytes).
  static Query equals(Table& table, std::string_view field, std::string_view value);

  // To the first / next matching record; true while on one.
  bool top();
  bool skip();

 private:
  Query(Table& table, std::function<bool()> test) : table_(table), test_(std::move(test)) {}
  bool settle(bool onRecord);

  Table& table_;
  std::function<bool()> test_;
};

}  // namespace xb

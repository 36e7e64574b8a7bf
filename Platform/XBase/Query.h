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

  // Records whose field equals `value` (UTF-8) by the "exact off" rule: a text field
  // matches when it starts with the value and holds only blanks after it; other
  // fields compare as numbers, dates (YYYYMMDD) or logicals. Raises NoSuchField.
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

#include "Platform/XBase/Query.h"

#include <memory>

#include "Platform/Runtime/Text.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

Query::Query(Table& table, std::string_view expression) : table_(table) {
  auto condition = std::make_shared<Expression>(table.compile(expression));
  if (condition->kind() != Value::Kind::Logical) fail(err::BadExpression, "Query is not a condition");
  test_ = [&table, condition] { return table.evaluate(*condition).logical; };
}

Query Query::equals(Table& table, std::string_view field, std::string_view value) {
  const int index = table.fieldIndex(field);
  if (index < 0) fail(err::NoSuchField, "No field \"" + std::string(field) + "\"");
  const FieldDef f = table.fields()[static_cast<size_t>(index)];
  switch (f.type) {
    case 'C':
    case 'M': {
      // The value padded to the field's width: the field may hold it followed by blanks only.
      std::string wanted = rt::toAnsi(value);
      if (wanted.size() < static_cast<size_t>(f.length)) wanted.resize(static_cast<size_t>(f.length), ' ');
      auto condition = std::make_shared<Expression>(table.compile(f.name));
      return Query(table, [&table, condition, wanted] {
        return compareExactOff(table.evaluate(*condition).text, wanted) == 0;
      });
    }
    case 'L': {
      const bool wanted = !value.empty() && std::string_view("TtYy").find(value[0]) != std::string_view::npos;
      return Query(table, [&table, index, wanted] { return table.getLogical(index) == wanted; });
    }
    case 'D': {
      const std::string wanted(value);
      return Query(table, [&table, index, wanted] { return table.getDate(index) == wanted; });
    }
    default: {
      const double wanted = parseNumber(value);
      return Query(table, [&table, index, wanted] { return table.getNumber(index) == wanted; });
    }
  }
}

bool Query::settle(bool onRecord) {
  while (onRecord) {
    if (test_()) return true;
    onRecord = table_.skip();
  }
  return false;
}

bool Query::top() { return settle(table_.top()); }

bool Query::skip() { return settle(table_.skip()); }

}  // namespace xb

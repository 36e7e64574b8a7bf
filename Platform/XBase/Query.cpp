#include "Platform/XBase/Query.h"

#include <cmath>
#include <memory>

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

Query::Query(Table& table, std::string_view expression) : table_(table) {
  auto condition = std::make_shared<Expression>(table.compile(expression));
  if (condition->kind() != Value::Kind::Logical) fail(err::BadExpression, "Query is not a condition");
  test_ = [&table, condition] { return table.evaluate(*condition).logical; };
}

namespace {

std::string rtrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

[[noreturn]] void badValue(const FieldDef& f, std::string_view value) {
  fail(err::BadValue, "\"" + std::string(value) + "\" cannot equal a value of field " + f.name);
}

double numberFor(const FieldDef& f, std::string_view value) {
  const std::string text = rtrimmed(std::string(value));
  if (!rt::isNumeric(rt::Variant(text)) || text.find_first_not_of(' ') == std::string::npos) badValue(f, value);
  return rt::Val(text);
}

}  // namespace

Query Query::equals(Table& table, std::string_view field, std::string_view value) {
  const int index = table.fieldIndex(field);
  if (index < 0) fail(err::NoSuchField, "No field \"" + std::string(field) + "\"");
  const FieldDef f = table.fields()[static_cast<size_t>(index)];
  // A null value equals nothing.
  auto unlessNull = [&table, index](std::function<bool()> test) {
    return Query(table, [&table, index, test = std::move(test)] { return !table.isNull(index) && test(); });
  };
  switch (f.type) {
    case 'C':
    case 'V':
    case 'M': {
      // Texts equal when they do once both are padded with blanks to the same width.
      const rt::CodePage& page = table.codePage();
      const std::string wanted = rtrimmed(page.fromUtf8(value));
      return unlessNull([&table, &page, index, wanted] { return rtrimmed(page.fromUtf8(table.getText(index))) == wanted; });
    }
    case 'L': {
      const std::string v = rt::ucase(rtrimmed(std::string(value)));
      bool wanted = false;
      if (v == "T" || v == "Y" || v == ".T.") wanted = true;
      else if (v != "F" && v != "N" && v != ".F.") badValue(f, value);
      return unlessNull([&table, index, wanted] { return table.getLogical(index) == wanted; });
    }
    case 'D': {
      const std::string wanted = rtrimmed(std::string(value));
      if (!wanted.empty() && julianOfDtos(wanted) == 0) badValue(f, value);
      return unlessNull([&table, index, wanted] { return table.getDate(index) == wanted; });
    }
    case 'T': {
      std::string wanted = rtrimmed(std::string(value));
      if (wanted.size() == 8) wanted += "000000";
      if (!wanted.empty() && (wanted.size() != 14 || julianOfDtos(wanted.substr(0, 8)) == 0)) badValue(f, value);
      return unlessNull([&table, index, wanted] { return table.getText(index) == wanted; });
    }
    case 'Y': {
      // Currency compares in its stored unit, ten-thousandths.
      const double scaled = std::round(numberFor(f, value) * 10000);
      return unlessNull([&table, index, scaled] {
        return static_cast<double>(table.getValue(index).asCurrency().scaled) == scaled;
      });
    }
    case 'N':
    case 'F': {
      // The value as the field would store it: rounded to its decimals; none when it does not fit.
      const auto stored = formatNumber(numberFor(f, value), f.length, f.decimals);
      if (!stored) return Query(table, [] { return false; });
      const double wanted = parseNumber(*stored);
      return unlessNull([&table, index, wanted] { return table.getNumber(index) == wanted; });
    }
    case 'I':
    case 'B': {
      const double wanted = numberFor(f, value);
      return unlessNull([&table, index, wanted] { return table.getNumber(index) == wanted; });
    }
    default: fail(err::BadValue, "Field " + f.name + " holds bytes and cannot be compared");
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

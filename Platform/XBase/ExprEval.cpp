// Evaluation of compiled expressions over one record.
#include <cmath>
#include <cstdio>

#include "Platform/Runtime/CodePage.h"
#include "Platform/XBase/ExprNode.h"
#include "Platform/XBase/Expression.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/IndexKey.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

int compareExactOff(std::string_view a, std::string_view b) {
  if (a.size() >= b.size() && a.compare(0, b.size(), b) == 0) return 0;
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // Equal once padded, yet b is longer than a: b has trailing blanks that a lacks.
  return -1;
}

namespace {

using Kind = Value::Kind;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string ltrim(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

size_t count(double n) { return n <= 0 || std::isnan(n) ? 0 : n > 1e6 ? 1000000 : static_cast<size_t>(n); }

Value eval(const ExprNode& n, const RecordView& r);

bool compare(const std::string& op, const Value& a, const Value& b) {
  int c = 0;
  switch (a.kind) {
    case Kind::Text:
      if (op == "$") return b.text.find(a.text) != std::string::npos;
      if (op == "==") return a.text == b.text;
      c = compareExactOff(a.text, b.text);
      break;
    case Kind::Logical: c = a.logical == b.logical ? 0 : 1; break;
    default: c = a.number < b.number ? -1 : a.number > b.number ? 1 : 0; break;
  }
  if (op == "=" || op == "==") return c == 0;
  if (op == "<>" || op == "#" || op == "!=") return c != 0;
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  if (op == "<=") return c <= 0;
  return c >= 0;  // >=
}

Value arith(const ExprNode& n, const Value& a, const Value& b) {
  const std::string& op = n.name;
  if (a.kind == Kind::Text) {
    // "-" moves the left text's trailing blanks to the end of the result.
    if (op == "+") return Value::ofText(a.text + b.text);
    std::string left = rtrim(a.text);
    return Value::ofText(left + b.text + std::string(a.text.size() - left.size(), ' '));
  }
  double v = 0;
  if (op == "+") v = a.number + b.number;
  else if (op == "-") v = a.number - b.number;
  else if (op == "*") v = a.number * b.number;
  else if (op == "/") {
    if (b.number == 0) fail(err::BadExpression, "Division by zero in expression");
    v = a.number / b.number;
  } else {
    if (b.number == 0) fail(err::BadExpression, "Division by zero in expression");
    v = std::fmod(a.number, b.number);
  }
  return n.kind == Kind::Date ? Value::ofDate(v) : Value::ofNumber(v);
}

bool isEmpty(const Value& v) {
  switch (v.kind) {
    case Kind::Text: return v.text.find_first_not_of(" \t\r\n") == std::string::npos;
    case Kind::Logical: return !v.logical;
    default: return v.number == 0;
  }
}

// Text of `width` characters: `s` cut, or padded with `pad` on the left or right.
std::string padded(const std::string& s, size_t width, const std::string& pad, bool left) {
  if (s.size() >= width) return s.substr(0, width);
  const std::string fill(width - s.size(), pad.empty() ? ' ' : pad[0]);
  return left ? fill + s : s + fill;
}

// BINTOC: a number in the binary form whose byte order is its numeric order, as
// keys of integers are built: a signed integer of 1, 2 or 4 bytes, big-endian, its
// sign bit flipped; 8 bytes: the double as numeric keys hold it.
// DTOC and TTOC as FoxPro's default settings give them ("MM/DD/YY", 12-hour
// time); with a second argument of 1 the sortable forms "YYYYMMDD" and
// "YYYYMMDDhhmmss". Blank dates keep the width with blanks.
std::string dateText(double julian, bool sortable) {
  const std::string s = dtos(julian);
  if (sortable) return s;
  if (s[0] == ' ') return "  /  /  ";
  return s.substr(4, 2) + "/" + s.substr(6, 2) + "/" + s.substr(2, 2);
}

std::string dateTimeText(double stamp, bool sortable) {
  if (sortable) return stamp <= 0 ? std::string(14, ' ') : dtos(stamp) + timeOfDay(stamp);
  if (stamp <= 0) return "  /  /     :  :     ";
  const int seconds = secondsOfDay(stamp), hour = seconds / 3600;
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, seconds / 60 % 60, seconds % 60,
                hour < 12 ? "AM" : "PM");
  return dateText(stamp, false) + buf;
}

std::string binToC(double number, size_t width) {
  if (width == 8) return indexKey(Value::ofNumber(number), 8);
  if (width != 1 && width != 2 && width != 4) fail(err::BadExpression, "BINTOC takes a width of 1, 2, 4 or 8");
  const double limit = std::ldexp(1.0, static_cast<int>(width * 8 - 1));
  const double v = std::trunc(number);
  if (!(v >= -limit && v < limit)) fail(err::BadExpression, "Value does not fit BINTOC's width");
  const auto bits = static_cast<uint32_t>(static_cast<int64_t>(v)) ^ (uint32_t{1} << (width * 8 - 1));
  std::string out(width, '\0');
  for (size_t i = 0; i < width; ++i) out[i] = static_cast<char>((bits >> (8 * (width - 1 - i))) & 0xFF);
  return out;
}

Value callWith(const ExprNode& n, const std::vector<Value>& a);

Value call(const ExprNode& n, const RecordView& r) {
  const std::string& f = n.name;
  if (f == "DELETED") return Value::ofLogical(r.deleted());
  if (f == "RECNO") return Value::ofNumber(r.recNo());
  if (f == "IIF") return eval(*n.args[eval(*n.args[0], r).logical ? 1 : 2], r);
  if (f == "ISNULL") return Value::ofLogical(eval(*n.args[0], r).null);
  if (f == "NVL") {
    Value v = eval(*n.args[0], r);
    return v.null ? eval(*n.args[1], r) : v;
  }
  std::vector<Value> a;
  bool null = false;
  for (const auto& arg : n.args) {
    a.push_back(eval(*arg, r));
    null = null || a.back().null;
  }
  // A function of a null value is null (of the function's kind).
  Value v = callWith(n, a);
  v.null = null;
  return v;
}

Value callWith(const ExprNode& n, const std::vector<Value>& a) {
  const std::string& f = n.name;
  if (f == "EMPTY") return Value::ofLogical(isEmpty(a[0]));
  if (f == "UPPER") return Value::ofText(n.codePage->upper(a[0].text));
  if (f == "LOWER") return Value::ofText(n.codePage->lower(a[0].text));
  if (f == "TRIM" || f == "RTRIM") return Value::ofText(rtrim(a[0].text));
  if (f == "LTRIM") return Value::ofText(ltrim(a[0].text));
  if (f == "ALLTRIM") return Value::ofText(ltrim(rtrim(a[0].text)));
  if (f == "LEFT") return Value::ofText(a[0].text.substr(0, count(a[1].number)));
  if (f == "RIGHT") {
    const size_t k = std::min(count(a[1].number), a[0].text.size());
    return Value::ofText(a[0].text.substr(a[0].text.size() - k));
  }
  if (f == "SUBSTR") {
    const size_t start = count(a[1].number);
    if (start < 1 || start > a[0].text.size()) return Value::ofText("");
    return Value::ofText(a[0].text.substr(start - 1, a.size() > 2 ? count(a[2].number) : std::string::npos));
  }
  if (f == "STR") {
    const int width = a.size() > 1 ? static_cast<int>(std::min<size_t>(count(a[1].number), 40)) : 10;
    const int decimals = a.size() > 2 ? static_cast<int>(std::min<size_t>(count(a[2].number), 18)) : 0;
    if (width == 0) return Value::ofText("");
    return Value::ofText(formatNumber(a[0].number, width, decimals).value_or(std::string(width, '*')));
  }
  if (f == "VAL") return Value::ofNumber(parseNumber(a[0].text));
  if (f == "PADL" || f == "PADR")
    return Value::ofText(padded(a[0].text, count(a[1].number), a.size() > 2 ? a[2].text : " ", f == "PADL"));
  if (f == "BINTOC") return Value::ofText(binToC(a[0].number, a.size() > 1 ? count(a[1].number) : 4));
  if (f == "DTOC") return Value::ofText(dateText(a[0].number, a.size() > 1 && a[1].number == 1));
  if (f == "TTOC") return Value::ofText(dateTimeText(a[0].number, a.size() > 1 && a[1].number == 1));
  if (f == "CHR") {
    if (!(a[0].number >= 0 && a[0].number < 256)) fail(err::BadExpression, "CHR takes a code from 0 to 255");
    return Value::ofText(std::string(1, static_cast<char>(static_cast<int>(a[0].number))));
  }
  return Value::ofText(dtos(a[0].number));  // DTOS
}

Value eval(const ExprNode& n, const RecordView& r) {
  switch (n.op) {
    case ExprNode::Op::Literal: return n.literal;
    case ExprNode::Op::Field: return r.field(n.field);
    case ExprNode::Op::Not: return Value::ofLogical(!eval(*n.args[0], r).logical);
    case ExprNode::Op::And: return Value::ofLogical(eval(*n.args[0], r).logical && eval(*n.args[1], r).logical);
    case ExprNode::Op::Or: return Value::ofLogical(eval(*n.args[0], r).logical || eval(*n.args[1], r).logical);
    case ExprNode::Op::Compare: return Value::ofLogical(compare(n.name, eval(*n.args[0], r), eval(*n.args[1], r)));
    case ExprNode::Op::Arith: {
      const Value a = eval(*n.args[0], r), b = eval(*n.args[1], r);
      Value v = arith(n, a, b);
      v.null = a.null || b.null;
      return v;
    }
    case ExprNode::Op::Negate: {
      const Value a = eval(*n.args[0], r);
      Value v = Value::ofNumber(-a.number);
      v.null = a.null;
      return v;
    }
    case ExprNode::Op::Call: return call(n, r);
  }
  return Value{};
}

}  // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Value Expression::evaluate(const RecordView& record) const {
  if (!root_) fail(err::BadExpression, "Empty expression");
  return eval(*root_, record);
}

bool Expression::test(const RecordView& record) const {
  const Value v = evaluate(record);
  if (v.kind != Kind::Logical) fail(err::BadExpression, "Condition is not logical: " + text_);
  return v.logical;
}

Value::Kind Expression::kind() const { return root_ ? root_->kind : Kind::Logical; }

}  // namespace xb

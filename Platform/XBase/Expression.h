// Compiled xBase expressions: the key and FOR expressions of index tags and the
// conditions of queries.
//
// The language: field references (by name, without regard to case), literals
// (texts in single or double quotes, numbers, .T. and .F.), comparisons = == <> # !=
// < > <= >= and $ (contained in), + - * /, .AND. .OR. .NOT. (and !), parentheses,
// and the functions UPPER, LOWER, TRIM, RTRIM, LTRIM, ALLTRIM, LEFT, RIGHT, SUBSTR,
// PADL, PADR, STR, VAL, DTOS, BINTOC, IIF, EMPTY, ISNULL, NVL, DELETED and RECNO. A
// field name longer than 10 characters (as a database names its tables' fields)
// stands for the field stored under its first 10. A field may carry an alias prefix
// ("ALIAS.FIELD" or "ALIAS->FIELD"), which must name the table itself. A value
// computed from a null field is null.
//
// Text comparison follows the "exact off" rule: `a = b` holds when b, up to its own
// length, is a prefix of a, so a field padded with blanks equals a shorter value
// it starts with; == compares exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/XBase/DbfFormat.h"
#include "Platform/XBase/Value.h"

namespace rt {
class CodePage;
}

namespace xb {

// The table an expression is compiled for.
struct ExprContext {
  std::string alias;  // the table's own alias (its file's base name); empty: any alias prefix stands for it
  const rt::CodePage* codePage = nullptr;  // of the table's texts; null: Windows-1252
};

// What an expression reads from the current record.
class RecordView {
 public:
  virtual ~RecordView() = default;
  virtual Value field(int index) const = 0;
  virtual uint32_t recNo() const = 0;
  virtual bool deleted() const = 0;
};

struct ExprNode;

class Expression {
 public:
  // Compiles `text` (UTF-8; its literals are converted to the table's code page)
  // against the fields. Raises BadExpression for a syntax error, an unknown name,
  // an alias of another table or mixed types.
  static Expression compile(std::string_view text, const std::vector<FieldDef>& fields,
                            const ExprContext& context = {});

  Expression();
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  Value evaluate(const RecordView& record) const;
  // Evaluates a condition; raises BadExpression when its value is not logical.
  bool test(const RecordView& record) const;
  // The kind of value the expression gives (checked when compiled).
  Value::Kind kind() const;
  const std::string& text() const { return text_; }

 private:
  std::unique_ptr<ExprNode> root_;
  std::string text_;
};

// Text comparison with the "exact off" rule: 0 when b is a prefix of a (up to b's
// length), else the order of the two with the shorter padded with blanks.
int compareExactOff(std::string_view a, std::string_view b);

}  // namespace xb

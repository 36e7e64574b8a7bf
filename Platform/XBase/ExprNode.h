// The tree of a compiled expression (private to the expression compiler and evaluator).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/XBase/Value.h"

namespace rt {
class CodePage;
}

namespace xb {

struct ExprNode {
  enum class Op { Literal, Field, Not, And, Or, Compare, Arith, Negate, Call };
  Op op = Op::Literal;
  Value::Kind kind = Value::Kind::Logical;  // of the node's result
  Value literal;
  int field = -1;
  std::string name;  // operator or function
  const rt::CodePage* codePage = nullptr;  // of texts the node's function changes (UPPER, LOWER)
  std::vector<std::unique_ptr<ExprNode>> args;
};

}  // namespace xb

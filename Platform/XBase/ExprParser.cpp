// Recursive-descent compiler of xBase expressions. Precedence, loosest first:
// .OR., .AND., .NOT., comparisons, + and -, * and /, unary minus, primaries.
// Types are checked here, so that evaluation never meets mixed operands.
#include <map>

#include "Platform/Runtime/CodePage.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"
#include "Platform/XBase/ExprLexer.h"
#include "Platform/XBase/ExprNode.h"
#include "Platform/XBase/Expression.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

using Kind = Value::Kind;
using NodePtr = std::unique_ptr<ExprNode>;

Kind kindOfField(const FieldDef& f) {
  switch (f.type) {
    case 'N': case 'F': case 'I': case 'B': case 'Y': return Kind::Number;
    case 'D': case 'T': return Kind::Date;
    case 'L': return Kind::Logical;
    default: return Kind::Text;
  }
}

struct FunctionSig {
  std::vector<Kind> params;
  size_t required;
  Kind result;
};

const std::map<std::string, FunctionSig>& functions() {
  static const std::map<std::string, FunctionSig> table = {
      {"UPPER", {{Kind::Text}, 1, Kind::Text}},
      {"LOWER", {{Kind::Text}, 1, Kind::Text}},
      {"TRIM", {{Kind::Text}, 1, Kind::Text}},
      {"RTRIM", {{Kind::Text}, 1, Kind::Text}},
      {"LTRIM", {{Kind::Text}, 1, Kind::Text}},
      {"ALLTRIM", {{Kind::Text}, 1, Kind::Text}},
      {"LEFT", {{Kind::Text, Kind::Number}, 2, Kind::Text}},
      {"RIGHT", {{Kind::Text, Kind::Number}, 2, Kind::Text}},
      {"SUBSTR", {{Kind::Text, Kind::Number, Kind::Number}, 2, Kind::Text}},
      {"STR", {{Kind::Number, Kind::Number, Kind::Number}, 1, Kind::Text}},
      {"VAL", {{Kind::Text}, 1, Kind::Number}},
      {"DTOS", {{Kind::Date}, 1, Kind::Text}},
      {"DTOC", {{Kind::Date, Kind::Number}, 1, Kind::Text}},
      {"TTOC", {{Kind::Date, Kind::Number}, 1, Kind::Text}},
      {"CHR", {{Kind::Number}, 1, Kind::Text}},
      {"PADL", {{Kind::Text, Kind::Number, Kind::Text}, 2, Kind::Text}},
      {"PADR", {{Kind::Text, Kind::Number, Kind::Text}, 2, Kind::Text}},
      {"BINTOC", {{Kind::Number, Kind::Number}, 1, Kind::Text}},
      {"DELETED", {{}, 0, Kind::Logical}},
      {"RECNO", {{}, 0, Kind::Number}},
  };
  return table;
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::vector<FieldDef>& fields, const ExprContext& context)
      : t_(std::move(tokens)), fields_(fields), context_(context) {}

  NodePtr parseAll() {
    NodePtr n = orExpr();
    if (peek().kind != Token::Kind::End) error("unexpected '" + peek().text + "'");
    return n;
  }

 private:
  const Token& peek() const { return t_[i_]; }
  const Token& next() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
  bool isOp(const char* op) const { return peek().kind == Token::Kind::Op && peek().text == op; }

  [[noreturn]] void error(const std::string& what) const {
    fail(err::BadExpression, "Expression error at " + std::to_string(peek().position + 1) + ": " + what);
  }

  static NodePtr make(ExprNode::Op op, Kind kind, std::string name = {}) {
    auto n = std::make_unique<ExprNode>();
    n->op = op;
    n->kind = kind;
    n->name = std::move(name);
    return n;
  }

  void expect(Kind actual, Kind wanted, const char* what) const {
    if (actual != wanted) error(std::string("type mismatch in ") + what);
  }

  NodePtr orExpr() { return logical(Token::Kind::Or, ExprNode::Op::Or, ".OR.", &Parser::andExpr); }
  NodePtr andExpr() { return logical(Token::Kind::And, ExprNode::Op::And, ".AND.", &Parser::notExpr); }

  // A left-associative chain of .OR. or .AND. over operands of the next level.
  NodePtr logical(Token::Kind token, ExprNode::Op op, const char* what, NodePtr (Parser::*operand)()) {
    NodePtr left = (this->*operand)();
    while (peek().kind == token) {
      next();
      NodePtr n = make(op, Kind::Logical);
      NodePtr right = (this->*operand)();
      expect(left->kind, Kind::Logical, what);
      expect(right->kind, Kind::Logical, what);
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      left = std::move(n);
    }
    return left;
  }

  NodePtr notExpr() {
    if (peek().kind == Token::Kind::Not) {
      next();
      if (++depth_ > 200) error("nested too deeply");
      NodePtr n = make(ExprNode::Op::Not, Kind::Logical);
      NodePtr operand = notExpr();
      --depth_;
      expect(operand->kind, Kind::Logical, ".NOT.");
      n->args.push_back(std::move(operand));
      return n;
    }
    return comparison();
  }

  NodePtr comparison() {
    NodePtr left = additive();
    static const char* ops[] = {"=", "==", "<>", "#", "!=", "<", ">", "<=", ">=", "$"};
    for (const char* op : ops) {
      if (!isOp(op)) continue;
      next();
      NodePtr right = additive();
      const std::string name = op;
      if (left->kind != right->kind) error("type mismatch in comparison");
      if (name == "$" && left->kind != Kind::Text) error("$ needs texts");
      if (left->kind == Kind::Logical && name != "=" && name != "==" && name != "<>" && name != "#" && name != "!=")
        error("logical values compare only for equality");
      NodePtr n = make(ExprNode::Op::Compare, Kind::Logical, name);
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      return n;
    }
    return left;
  }

  NodePtr additive() {
    NodePtr left = multiplicative();
    while (isOp("+") || isOp("-")) {
      const std::string op = next().text;
      NodePtr right = multiplicative();
      Kind kind;
      if (left->kind == Kind::Text && right->kind == Kind::Text) kind = Kind::Text;
      else if (left->kind == Kind::Number && right->kind == Kind::Number) kind = Kind::Number;
      else if (left->kind == Kind::Date && right->kind == Kind::Number) kind = Kind::Date;
      else if (op == "-" && left->kind == Kind::Date && right->kind == Kind::Date) kind = Kind::Number;
      else error("type mismatch in " + op);
      NodePtr n = make(ExprNode::Op::Arith, kind, op);
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      left = std::move(n);
    }
    return left;
  }

  NodePtr multiplicative() {
    NodePtr left = unary();
    while (isOp("*") || isOp("/") || isOp("%")) {
      const std::string op = next().text;
      NodePtr right = unary();
      expect(left->kind, Kind::Number, op.c_str());
      expect(right->kind, Kind::Number, op.c_str());
      NodePtr n = make(ExprNode::Op::Arith, Kind::Number, op);
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      left = std::move(n);
    }
    return left;
  }

  NodePtr unary() {
    if (isOp("-") || isOp("+")) {
      const bool negate = next().text == "-";
      if (++depth_ > 200) error("nested too deeply");
      NodePtr operand = unary();
      --depth_;
      expect(operand->kind, Kind::Number, "sign");
      if (!negate) return operand;
      NodePtr n = make(ExprNode::Op::Negate, Kind::Number);
      n->args.push_back(std::move(operand));
      return n;
    }
    return primary();
  }

  NodePtr primary() {
    const Token tok = next();
    switch (tok.kind) {
      case Token::Kind::Text: {
        NodePtr n = make(ExprNode::Op::Literal, Kind::Text);
        n->literal = Value::ofText(codePage().fromUtf8(tok.text));
        return n;
      }
      case Token::Kind::Number: {
        NodePtr n = make(ExprNode::Op::Literal, Kind::Number);
        n->literal = Value::ofNumber(rt::Val(tok.text));
        return n;
      }
      case Token::Kind::True:
      case Token::Kind::False: {
        NodePtr n = make(ExprNode::Op::Literal, Kind::Logical);
        n->literal = Value::ofLogical(tok.kind == Token::Kind::True);
        return n;
      }
      case Token::Kind::LParen: {
        if (++depth_ > 200) error("nested too deeply");
        NodePtr n = orExpr();
        --depth_;
        if (next().kind != Token::Kind::RParen) error("')' expected");
        return n;
      }
      case Token::Kind::Name:
        if (!tok.alias.empty()) requireOwnAlias(tok);
        if (peek().kind == Token::Kind::LParen) {
          if (!tok.alias.empty()) error("an alias before function " + tok.text);
          return call(tok);
        }
        if (const int f = fieldNamed(tok.text); f >= 0) {
          NodePtr n = make(ExprNode::Op::Field, kindOfField(fields_[static_cast<size_t>(f)]));
          n->field = f;
          return n;
        }
        fail(err::BadExpression, "Unknown field \"" + tok.text + "\" in expression");
      default:
        fail(err::BadExpression, "Expression error at " + std::to_string(tok.position + 1) + ": " +
                                     (tok.kind == Token::Kind::End ? "unexpected end" : "unexpected '" + tok.text + "'"));
    }
  }

  // An alias prefix must name the table itself: another table's field (or a memory
  // variable, "M.") is not in the record.
  void requireOwnAlias(const Token& tok) const {
    if (context_.alias.empty() || rt::equalsNoCase(tok.alias, context_.alias)) return;
    fail(err::BadExpression, tok.alias + "." + tok.text + " names " +
                                 (tok.alias == "M" ? std::string("a memory variable") : "another table (" + tok.alias + ")") +
                                 ", not a field of " + rt::ucase(context_.alias));
  }

  const rt::CodePage& codePage() const { return context_.codePage ? *context_.codePage : rt::CodePage::ansi(); }

  // A field by name without regard to case. A longer name, as a database gives its
  // tables' fields, stands for the field stored under its first 10 characters.
  int fieldNamed(const std::string& name) const {
    int found = -1;
    for (size_t f = 0; f < fields_.size(); ++f) {
      if (rt::equalsNoCase(fields_[f].name, name)) return static_cast<int>(f);
      if (name.size() > 10 && rt::equalsNoCase(fields_[f].name, std::string_view(name).substr(0, 10))) {
        if (found >= 0) return -1;  // ambiguous
        found = static_cast<int>(f);
      }
    }
    return found;
  }

  NodePtr call(const Token& name) {
    next();  // (
    const auto it = functions().find(name.text);
    const bool special = name.text == "EMPTY" || name.text == "IIF" || name.text == "ISNULL" || name.text == "NVL";
    if (it == functions().end() && !special) error("unknown function " + name.text);
    NodePtr n = make(ExprNode::Op::Call, Kind::Logical, name.text);
    n->codePage = &codePage();
    if (peek().kind != Token::Kind::RParen) {
      if (++depth_ > 200) error("nested too deeply");
      for (;;) {
        n->args.push_back(orExpr());
        if (peek().kind != Token::Kind::Comma) break;
        next();
      }
      --depth_;
    }
    if (next().kind != Token::Kind::RParen) error("')' expected");
    if (name.text == "EMPTY" || name.text == "ISNULL") {
      if (n->args.size() != 1) error(name.text + " takes one argument");
      return n;
    }
    if (name.text == "IIF") {
      if (n->args.size() != 3) error("IIF takes three arguments");
      expect(n->args[0]->kind, Kind::Logical, "IIF");
      if (n->args[1]->kind != n->args[2]->kind) error("type mismatch in IIF");
      n->kind = n->args[1]->kind;
      return n;
    }
    if (name.text == "NVL") {
      if (n->args.size() != 2) error("NVL takes two arguments");
      if (n->args[0]->kind != n->args[1]->kind) error("type mismatch in NVL");
      n->kind = n->args[0]->kind;
      return n;
    }
    const FunctionSig& sig = it->second;
    if (n->args.size() < sig.required || n->args.size() > sig.params.size())
      error("wrong number of arguments to " + name.text);
    for (size_t a = 0; a < n->args.size(); ++a) expect(n->args[a]->kind, sig.params[a], name.text.c_str());
    n->kind = sig.result;
    return n;
  }

  std::vector<Token> t_;
  const std::vector<FieldDef>& fields_;
  const ExprContext& context_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

Expression Expression::compile(std::string_view text, const std::vector<FieldDef>& fields,
                               const ExprContext& context) {
  // Long enough for any key, filter or query the pack builds; bounds the tree's depth.
  if (text.size() > 8192) fail(err::BadExpression, "Expression too long");
  Expression e;
  e.text_ = std::string(text);
  e.root_ = Parser(tokenize(text), fields, context).parseAll();
  return e;
}

}  // namespace xb

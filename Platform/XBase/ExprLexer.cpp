#include "Platform/XBase/ExprLexer.h"

#include "Platform/Runtime/Ascii.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

namespace {

using rt::asciiUpper;
using rt::isAsciiDigit;

bool isNameChar(char c) { return rt::isAsciiAlnum(c) || c == '_'; }
bool isNameStart(char c) { return rt::isAsciiAlpha(c) || c == '_'; }

// Whether s[i] ('.') starts a dotted word (.AND., .T. ...) rather than a field after an alias.
bool dottedWordAt(std::string_view s, size_t i) {
  const size_t end = s.find('.', i + 1);
  if (end == std::string_view::npos) return false;
  const std::string word = asciiUpper(s.substr(i + 1, end - i - 1));
  return word == "AND" || word == "OR" || word == "NOT" || word == "T" || word == "F" || word == "Y" || word == "N";
}

[[noreturn]] void syntax(size_t pos, const std::string& what) {
  fail(err::BadExpression, "Expression syntax error at " + std::to_string(pos + 1) + ": " + what);
}

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    Token t;
    t.position = i;
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) syntax(i, "unclosed text");
      t.kind = Token::Kind::Text;
      t.text = std::string(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (isAsciiDigit(c) || (c == '.' && i + 1 < s.size() && isAsciiDigit(s[i + 1]))) {
      const size_t start = i;
      while (i < s.size() && (isAsciiDigit(s[i]) || s[i] == '.')) ++i;
      t.kind = Token::Kind::Number;
      t.text = std::string(s.substr(start, i - start));
    } else if (c == '.') {
      const size_t end = s.find('.', i + 1);
      if (end == std::string_view::npos) syntax(i, "stray '.'");
      const std::string word = asciiUpper(s.substr(i + 1, end - i - 1));
      if (word == "AND") t.kind = Token::Kind::And;
      else if (word == "OR") t.kind = Token::Kind::Or;
      else if (word == "NOT") t.kind = Token::Kind::Not;
      else if (word == "T" || word == "Y") t.kind = Token::Kind::True;
      else if (word == "F" || word == "N") t.kind = Token::Kind::False;
      else syntax(i, "unknown ." + word + ".");
      i = end + 1;
    } else if (isNameStart(c)) {
      const size_t start = i;
      while (i < s.size() && isNameChar(s[i])) ++i;
      // An alias prefix: "ALIAS->FIELD" or "ALIAS.FIELD".
      const bool arrow = i + 1 < s.size() && s[i] == '-' && s[i + 1] == '>';
      const bool dot = i + 1 < s.size() && s[i] == '.' && isNameStart(s[i + 1]) && !dottedWordAt(s, i);
      if (arrow || dot) {
        t.alias = asciiUpper(s.substr(start, i - start));
        i += arrow ? 2 : 1;
        const size_t field = i;
        while (i < s.size() && isNameChar(s[i])) ++i;
        t.text = asciiUpper(s.substr(field, i - field));
      } else {
        t.text = asciiUpper(s.substr(start, i - start));
      }
      if (t.text.empty()) syntax(start, "name expected");
      t.kind = Token::Kind::Name;
    } else if (c == '(' || c == ')' || c == ',') {
      t.kind = c == '(' ? Token::Kind::LParen : c == ')' ? Token::Kind::RParen : Token::Kind::Comma;
      t.text = std::string(1, c);
      ++i;
    } else {
      static constexpr std::string_view two[] = {"<>", "<=", ">=", "==", "!=", "**"};
      t.kind = Token::Kind::Op;
      for (std::string_view op : two)
        if (s.substr(i, 2) == op) t.text = std::string(op);
      if (t.text.empty()) {
        if (std::string_view("=<>#+-*/$!^%").find(c) == std::string_view::npos)
          syntax(i, std::string("unexpected '") + c + "'");
        t.text = std::string(1, c);
      }
      if (t.text == "!") t.kind = Token::Kind::Not;
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  Token end;
  end.position = s.size();
  out.push_back(end);
  return out;
}

}  // namespace xb

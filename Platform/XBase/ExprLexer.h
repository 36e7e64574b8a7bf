// Tokens of the xBase expression language: names, numbers, texts in single or
// double quotes (or square brackets), operators, and the dotted words .AND. .OR.
// .NOT. .T. .F. (without regard to case).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb {

struct Token {
  enum class Kind { Name, Number, Text, Op, And, Or, Not, True, False, LParen, RParen, Comma, End };
  Kind kind = Kind::End;
  std::string text;  // the name (upper case), the text's content, the operator or the number's digits
  std::string alias;  // a name's alias prefix ("ALIAS." or "ALIAS->"), upper case; empty when none
  size_t position = 0;
};

// Raises BadExpression for a character that starts no token or an unclosed text.
std::vector<Token> tokenize(std::string_view expression);

}  // namespace xb

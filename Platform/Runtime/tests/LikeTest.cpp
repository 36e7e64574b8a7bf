#include <gtest/gtest.h>

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/tests/RaisedError.h"

namespace rt {
namespace {

TEST(LikeTest, PatternsMatchCharacterByCharacter) {
  struct Case { const char* text; const char* pattern; bool expected; };
  const Case cases[] = {
      {"PDF::Title", "PDF::*", true},
      {"pdf::Title", "PDF::*", false},  // binary comparison: letter case counts
      {"PDF:Title", "PDF::*", false},
      {"PDF::", "PDF::*", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"a1c", "a#c", true},
      {"abc", "a#c", false},
      {"F", "[A-Z]", true},
      {"f", "[A-Z]", false},
      {"f", "[!A-Z]", true},
      {"-", "[a-]", true},
      {"*", "[*]", true},
      {"x*y", "x[*]y", true},
      {"xzy", "x[*]y", false},
      {"a]", "a]", true},
      {"ab", "a[]b", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"aXbXc", "*X*X*", true},
      {"aXb", "*X*X*", false},
      {"Zürich", "Z?rich", true},
      {"€5", "[€$]#", true},
      {"abcabcabcabcabcabcabcabcabcabcX", "*a*b*c*a*b*c*Y", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Like(c.text, c.pattern), c.expected) << c.text << " Like " << c.pattern;
}

TEST(LikeTest, MalformedListRaises93) {
  for (const char* pattern : {"[abc", "a[z-a]", "["})
    EXPECT_EQ(test::raisedError([&] { Like("a", pattern); }), err::InvalidPattern) << pattern;
}

}  // namespace
}  // namespace rt

#include "Platform/Runtime/Text.h"

#include <gtest/gtest.h>


#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/tests/RaisedError.h"

namespace rt {
namespace {

using test::raisedError;

TEST(TextTest, CutsCountCodePointsNotBytes) {
  const std::string s = "Zürich €5";  // ü two bytes, € three
  EXPECT_EQ(len(s), 9);
  EXPECT_EQ(len(""), 0);
  EXPECT_EQ(left(s, 2), "Zü");
  EXPECT_EQ(left(s, 99), s);
  EXPECT_EQ(right(s, 2), "€5");
  EXPECT_EQ(right(s, 99), s);
  EXPECT_EQ(mid(s, 2, 5), "ürich");
  EXPECT_EQ(mid(s, 8), "€5");
  EXPECT_EQ(mid(s, 20), "");
  EXPECT_EQ(mid(s, 9, 0), "");
  // A broken byte counts as one character and survives a cut unchanged.
  EXPECT_EQ(len("a\xFF" "b"), 3);
  EXPECT_EQ(mid("a\xFF" "b", 2, 1), "\xFF");
  EXPECT_EQ(len("\xE2\x82"), 2);  // truncated sequence
}

TEST(TextTest, InvalidArgumentsRaise5) {
  EXPECT_EQ(raisedError([] { left("abc", -1); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { right("abc", -1); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { mid("abc", 0); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { mid("abc", 1, -1); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { inStr("abc", "b", 0); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { inStrRev("abc", "b", 0); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { space(-1); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { string(2, ""); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { chr(256); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { asc(""); }), err::InvalidCall);
}

TEST(TextTest, SearchGivesCharacterPositions) {
  struct Case { const char* s; const char* find; int32_t start; CompareMode mode; int32_t expected; };
  const Case cases[] = {
      {"€a€b", "b", 1, CompareMode::Binary, 4},
      {"abcabc", "c", 4, CompareMode::Binary, 6},
      {"abc", "B", 1, CompareMode::Binary, 0},
      {"abc", "B", 1, CompareMode::Text, 2},
      {"STRASSE Ärger", "är", 1, CompareMode::Text, 9},
      {"abc", "", 2, CompareMode::Binary, 2},
      {"abc", "", 4, CompareMode::Binary, 4},
      {"abc", "", 5, CompareMode::Binary, 0},
      {"abc", "c", 9, CompareMode::Binary, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(inStr(c.s, c.find, c.start, c.mode), c.expected) << c.s << " / " << c.find;

  EXPECT_EQ(inStrRev("a\\b\\c", "\\"), 4);
  EXPECT_EQ(inStrRev("a\\b\\c", "\\", 3), 2);
  EXPECT_EQ(inStrRev("ü.ü.x", "."), 4);
  EXPECT_EQ(inStrRev("abc", "x"), 0);
  EXPECT_EQ(inStrRev("abc", "abcd"), 0);
}

TEST(TextTest, LetterCaseCoversLatinLetters) {
  EXPECT_EQ(ucase("abc äöü éñ ÿ œ š ß 1"), "ABC ÄÖÜ ÉÑ Ÿ Œ Š ß 1");
  EXPECT_EQ(lcase("ABC ÄÖÜ ÉÑ Ÿ Œ Š × 1"), "abc äöü éñ ÿ œ š × 1");
  EXPECT_TRUE(equalsNoCase("Ärger.DBF", "ärger.dbf"));
  EXPECT_FALSE(equalsNoCase("a", "ab"));
  EXPECT_EQ(strComp("a", "B"), 1);  // binary: upper case letters first
  EXPECT_EQ(strComp("a", "B", CompareMode::Text), -1);
  EXPECT_EQ(strComp("x", "X", CompareMode::Text), 0);
}

TEST(TextTest, TrimRemovesBlanksOnly) {
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(ltrim("  a "), "a ");
  EXPECT_EQ(rtrim(" a  "), " a");
  EXPECT_EQ(trim("\ta\t"), "\ta\t");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(space(3), "   ");
  EXPECT_EQ(string(3, "€x"), "€€€");
  EXPECT_EQ(string(0, U'a'), "");
}

TEST(TextTest, ReplaceSplitJoin) {
  EXPECT_EQ(replace("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(replace("a.b.c", ".", "", 1, 1), "ab.c");
  EXPECT_EQ(replace("xAbcaBc", "abc", "-", 2, -1, CompareMode::Text), "--");
  EXPECT_EQ(replace("€a€", "a", "b", 2), "b€");  // result starts at `start`
  EXPECT_EQ(replace("abc", "", "x"), "abc");
  EXPECT_EQ(replace("abc", "b", "x", 4), "");

  EXPECT_EQ(split("a|b||c", "|"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(split("a|b|c", "|", 2), (std::vector<std::string>{"a", "b|c"}));
  EXPECT_EQ(split("aXbxc", "x", -1, CompareMode::Text), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(split("", "|").empty());
  EXPECT_EQ(split("a b", ""), (std::vector<std::string>{"a b"}));
  EXPECT_EQ(join({"a", "", "b"}, "|"), "a||b");
  EXPECT_EQ(join({}, "|"), "");
}

TEST(TextTest, AnsiRoundTrip) {
  const std::string text = "Grüße € “x” Œ ÿ";
  const std::string ansi = toAnsi(text);
  EXPECT_EQ(ansi, "Gr\xFC\xDF" "e \x80 \x93x\x94 \x8C \xFF");
  EXPECT_EQ(fromAnsi(ansi), text);
  // Characters the code page lacks, and broken UTF-8, become "?".
  EXPECT_EQ(toAnsi("a→b 日"), "a?b ?");
  EXPECT_EQ(toAnsi("x\xC3"), "x?");
  // Every byte maps to a character and back, the undefined ones included.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(toAnsi(fromAnsi(all)), all);

  EXPECT_EQ(chr(128), "€");
  EXPECT_EQ(chr(65), "A");
  EXPECT_EQ(asc("€uro"), 128);
  EXPECT_EQ(asc("→"), 63);
}

TEST(TextTest, HexIsUpperCaseTwosComplement) {
  struct Case { int32_t n; const char* expected; };
  for (const Case& c : {Case{0, "0"}, Case{10, "A"}, Case{255, "FF"}, Case{77, "4D"}, Case{-1, "FFFFFFFF"},
                        Case{INT32_MIN, "80000000"}})
    EXPECT_EQ(hex(c.n), c.expected);
}

}  // namespace
}  // namespace rt

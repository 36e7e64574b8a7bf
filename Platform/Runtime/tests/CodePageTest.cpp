#include "Platform/Runtime/CodePage.h"

#include <gtest/gtest.h>

namespace {

using rt::CodePage;

TEST(CodePage, ConvertsTheBytesOfEachPage) {
  struct Case {
    int page;
    std::string bytes, utf8;
  } cases[] = {
      {1252, "Gr\xFC\xDF" "e \x80", "Grüße €"},
      {437, "\x82\x90\x9B", "éÉ¢"},
      {850, "\x82\xA5", "éÑ"},
      {1250, "\xA3\xF3\x64\x9F", "Łódź"},
      {1251, "\xCC\xE8\xF0", "Мир"},
      {866, "\x8C\xA8\xE0", "Мир"},
  };
  for (const Case& c : cases) {
    const CodePage* page = CodePage::byNumber(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    EXPECT_EQ(page->toUtf8(c.bytes), c.utf8) << c.page;
    EXPECT_EQ(page->fromUtf8(c.utf8), c.bytes) << c.page;
  }
  // A character the page lacks becomes "?".
  EXPECT_EQ(CodePage::byNumber(437)->fromUtf8("a€"), "a?");
  EXPECT_EQ(CodePage::byNumber(99999), nullptr);
}

TEST(CodePage, LetterCaseStaysInThePage) {
  EXPECT_EQ(CodePage::ansi().upper("abc\xE9\xFF\x9A"), "ABC\xC9\x9F\x8A");
  EXPECT_EQ(CodePage::ansi().lower("\xC9\x9F"), "\xE9\xFF");
  EXPECT_EQ(CodePage::byNumber(437)->upper("\x82\x81x"), "\x90\x9AX");  // é ü
  EXPECT_EQ(CodePage::byNumber(1250)->upper("\xB3\xF3"), "\xA3\xD3");   // ł ó
  EXPECT_EQ(CodePage::byNumber(1251)->upper("\xEC\xE8\xF0"), "\xCC\xC8\xD0");
  // No partner in the page: the byte stays (437 has ß but no capital of it).
  EXPECT_EQ(CodePage::byNumber(437)->upper("\xE1"), "\xE1");
}

}  // namespace

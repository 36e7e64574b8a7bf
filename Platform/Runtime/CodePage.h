// Single-byte code pages of files written on other systems: the bytes of a text
// in the code page and its UTF-8 form, and letter case within the code page.
//
// Windows-1252 is the pack's own code page (see Text.h's toAnsi/fromAnsi, which
// this class uses for it). Other pages are built once from the system's iconv
// tables; a byte the page leaves undefined stands for the code point of its value,
// and a character the page cannot hold becomes "?", as with Windows-1252.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rt {

class CodePage {
 public:
  // Windows-1252.
  static const CodePage& ansi();
  // The page of a Windows code page number (437, 850, 1250, 1251...); nullptr when
  // the number names no single-byte page the system can convert.
  static const CodePage* byNumber(int number);

  int number() const { return number_; }
  std::string toUtf8(std::string_view bytes) const;
  std::string fromUtf8(std::string_view utf8) const;
  // Letter case of every byte that has a partner of the other case in this page.
  std::string upper(std::string_view bytes) const;
  std::string lower(std::string_view bytes) const;

  CodePage(int number, const std::array<char32_t, 256>& points);

 private:
  int number_;
  std::array<char32_t, 256> codePoints_{};
  std::array<char, 256> upper_{}, lower_{};
  std::unordered_map<char32_t, char> byteOf_;  // the lowest byte of each code point
};

}  // namespace rt

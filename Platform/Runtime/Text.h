// Text helpers with the original runtime's rules, on UTF-8 strings.
//
// Every position and length here counts Unicode code points, never bytes: a
// field width, a Left or a Mid of "é" or "€" counts one character. Positions
// are 1-based as in the original; a negative length or a start below 1 raises
// the runtime's error 5. Bytes that are not valid UTF-8 count one character
// each, so no input makes these helpers fail or read out of bounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// How two texts are compared: Binary compares code points exactly, Text ignores
// letter case (ASCII and the Latin letters that the ANSI code page holds).
enum class CompareMode { Binary = 0, Text = 1 };

// Number of characters (code points).
int32_t len(std::string_view s);

// The first / last n characters (all of them when n exceeds the length); n < 0 raises 5.
std::string left(std::string_view s, int32_t n);
std::string right(std::string_view s, int32_t n);

// The characters from `start` (1-based) on: the rest of the text, or at most
// `length` of them. start < 1 or length < 0 raises 5; a start beyond the end gives "".
std::string mid(std::string_view s, int32_t start);
std::string mid(std::string_view s, int32_t start, int32_t length);

// Position (1-based, in characters) of `find` in `s` searching from `start`; 0 when
// absent. An empty `find` gives `start` (0 when start lies beyond the end + 1).
// start < 1 raises 5.
int32_t inStr(std::string_view s, std::string_view find, int32_t start = 1,
              CompareMode mode = CompareMode::Binary);
// Position of the last `find` that ends at or before character `start` (-1: the end).
// start 0 or below -1 raises 5.
int32_t inStrRev(std::string_view s, std::string_view find, int32_t start = -1,
                 CompareMode mode = CompareMode::Binary);

// Letter case of ASCII, Latin-1 and Latin Extended-A letters; other characters unchanged.
std::string lcase(std::string_view s);
std::string ucase(std::string_view s);

// Remove blanks (U+0020 only, not tabs or line ends), as the original does.
std::string trim(std::string_view s);
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);

// n blanks; n copies of the first character of `ch` (of code point `ch`).
// n < 0 or an empty `ch` raises 5.
std::string space(int32_t n);
std::string string(int32_t n, std::string_view ch);
std::string string(int32_t n, char32_t ch);

// Replaces `find` by `with` in the text from character `start` on; the result
// begins at `start`, as the original's does. At most `count` replacements (-1: all).
// An empty `find` leaves the text unchanged. start < 1 or count < -1 raises 5.
std::string replace(std::string_view s, std::string_view find, std::string_view with, int32_t start = 1,
                    int32_t count = -1, CompareMode mode = CompareMode::Binary);

// Splits at each `delimiter`; an empty text gives no items, an empty delimiter one
// item (the whole text). At most `limit` items (-1: all), the last holding the rest.
std::vector<std::string> split(std::string_view s, std::string_view delimiter = " ", int32_t limit = -1,
                               CompareMode mode = CompareMode::Binary);
std::string join(const std::vector<std::string>& items, std::string_view delimiter = " ");

// -1, 0 or 1 as a sorts before, equal to or after b. Binary orders by code point.
int strComp(std::string_view a, std::string_view b, CompareMode mode = CompareMode::Binary);
bool equalsNoCase(std::string_view a, std::string_view b);

// Windows-1252, the ANSI code page of files, tables and protocol lines the pack
// shares. toAnsi turns characters it cannot map (and invalid UTF-8) into "?";
// fromAnsi maps every byte (the five undefined ones to the C1 control of that value).
std::string toAnsi(std::string_view utf8);
std::string fromAnsi(std::string_view ansi);

// Upper-case hexadecimal without leading zeros; a negative number as its 32-bit
// two's complement (-1 gives "FFFFFFFF").
std::string hex(int32_t n);

// The character of ANSI code `code` (0..255, else raises 5), as UTF-8.
std::string chr(int32_t code);
// The ANSI code of the first character (63, "?", when it has none); "" raises 5.
int32_t asc(std::string_view s);

// UTF-8 of one code point, and the code points of a text (the building blocks of the above).
std::string utf8Of(char32_t cp);
std::u32string codePoints(std::string_view s);
// Whether a code point of codePoints() stands for a byte that is not valid UTF-8 (a
// stray continuation byte, a sequence cut short, an overlong form, a surrogate);
// utf8Of gives that byte back.
bool isRawByte(char32_t cp);

}  // namespace rt

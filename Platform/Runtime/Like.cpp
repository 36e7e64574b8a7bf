// Like: the original's pattern match, with binary (exact) comparison of characters.
#include <vector>

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace rt {

namespace {

// One parsed pattern element. Star and Nothing can match without taking a character, so matches()
// returns false for them and Like handles them itself.
struct Element {
  enum Kind { Char, Any, Digit, Star, Set, Nothing };
  Element(Kind k, char32_t c = 0) : kind(k), ch(c) {}

  Kind kind;
  char32_t ch;
  bool negated = false;
  // Inclusive ranges; a single character is stored with both ends equal.
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool matches(char32_t c) const {
    switch (kind) {
      case Char: return c == ch;
      case Any: return true;
      case Digit: return c >= '0' && c <= '9';
      case Set: {
        bool in = false;
        for (const auto& [lo, hi] : ranges) in |= c >= lo && c <= hi;
        return in != negated;
      }
      default: return false;
    }
  }
};

// "[" ... "]": characters and ranges, "!" first negates, "-" first or last is itself.
Element parseList(const std::u32string& p, size_t& i) {
  Element e(Element::Set);
  ++i;  // "["
  if (i < p.size() && p[i] == U'!') {
    e.negated = true;
    ++i;
  }
  const size_t first = i;
  for (; i < p.size() && p[i] != U']'; ++i) {
    const char32_t lo = p[i];
    // A "-" forms a range only with a character on both sides before the "]". "[a-c]" stores one
    // range, while "[a-]" stores a and then "-" by itself.
    if (i + 2 < p.size() && p[i + 1] == U'-' && p[i + 2] != U']') {
      const char32_t hi = p[i + 2];
      if (hi < lo) raise(err::InvalidPattern);
      e.ranges.emplace_back(lo, hi);
      i += 2;
    } else {
      e.ranges.emplace_back(lo, lo);
    }
  }
  // The list was never closed. Otherwise i is left on the "]", and parsePattern's loop steps past
  // it.
  if (i >= p.size()) raise(err::InvalidPattern);
  // "[]" matches the empty text; "[!]" any one character.
  if (i == first) e.kind = e.negated ? Element::Any : Element::Nothing;
  return e;
}

std::vector<Element> parsePattern(std::string_view pattern) {
  // Working in code points makes "?" take one whole character, not one byte of it.
  const std::u32string p = codePoints(pattern);
  std::vector<Element> out;
  for (size_t i = 0; i < p.size(); ++i) {
    switch (p[i]) {
      case U'?': out.push_back({Element::Any}); break;
      case U'#': out.push_back({Element::Digit}); break;
      case U'*': out.push_back({Element::Star}); break;
      case U'[': out.push_back(parseList(p, i)); break;
      default: out.push_back({Element::Char, p[i]});
    }
  }
  return out;
}

}  // namespace

// Tracks every pattern position reachable after each character instead of backtracking, so the
// work is bounded by text length times pattern length. For "ab" and "a*", the "a" reaches position
// 1 and, through the star, position 2; the "b" keeps the star at 1, which reaches 2 again, and the
// match succeeds.
bool Like(std::string_view text, std::string_view pattern) {
  const std::vector<Element> pat = parsePattern(pattern);
  const std::u32string s = codePoints(text);
  // can[j]: the first i characters of the text match the first j elements.
  std::vector<char> can(pat.size() + 1, 0), next(pat.size() + 1);
  auto closeOverEmpty = [&](std::vector<char>& row) {
    // Going upwards lets one pass cross a whole run such as "**", as each position set here is
    // examined next.
    for (size_t j = 0; j < pat.size(); ++j)
      if (row[j] && (pat[j].kind == Element::Star || pat[j].kind == Element::Nothing)) row[j + 1] = 1;
  };
  can[0] = 1;
  // Needed before any character is read, so that empty text matches "*" or "[]".
  closeOverEmpty(can);
  for (char32_t c : s) {
    // After the swap below, next still holds an older row, so it must be cleared.
    std::fill(next.begin(), next.end(), 0);
    for (size_t j = 0; j < pat.size(); ++j) {
      if (!can[j]) continue;
      if (pat[j].kind == Element::Star) next[j] = 1;  // the star takes this character too
      else if (pat[j].matches(c)) next[j + 1] = 1;
    }
    closeOverEmpty(next);
    can.swap(next);
  }
  // Only the position past the last element counts, so the pattern must cover the entire text.
  return can[pat.size()] != 0;
}

}  // namespace rt

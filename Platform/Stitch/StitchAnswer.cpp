#include "Platform/Stitch/StitchAnswer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"
#include "Platform/Runtime/Variant.h"

namespace stitch {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Up to `wanted` fields of comma-separated text; a comma always opens another
// field (possibly empty), a line end only when text follows it.
std::vector<std::string> readFields(std::string_view s, size_t wanted) {
  std::vector<std::string> fields;
  size_t pos = 0;
  bool afterComma = false;
  while (fields.size() < wanted) {
    while (pos < s.size() && isBlank(s[pos])) ++pos;
    if (pos >= s.size() && !afterComma) break;
    std::string field;
    if (pos < s.size() && s[pos] == '"') {
      size_t close = s.find('"', pos + 1);
      if (close == std::string_view::npos) close = s.size();
      field = s.substr(pos + 1, close - pos - 1);
      pos = std::min(close + 1, s.size());
      while (pos < s.size() && s[pos] != ',' && !isLineEnd(s[pos])) ++pos;  // text after the quote is dropped
    } else {
      size_t start = pos;
      while (pos < s.size() && s[pos] != ',' && !isLineEnd(s[pos])) ++pos;
      field = s.substr(start, pos - start);
      while (!field.empty() && isBlank(field.back())) field.pop_back();
    }
    fields.push_back(std::move(field));
    afterComma = pos < s.size() && s[pos] == ',';
    if (afterComma) {
      ++pos;
    } else if (pos < s.size()) {  // a line end: CR LF, CR or LF
      if (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n') ++pos;
      ++pos;
    }
  }
  return fields;
}

}  // namespace

std::string encodeAnswer(StitchResult result, std::string_view note) {
  std::string quoted = rt::replace(note, "\"", "'");
  return rt::toAnsi("\"" + quoted + "\"," + std::to_string(static_cast<int32_t>(result))) + "\r\n";
}

std::optional<int32_t> answerResult(std::string_view content) {
  std::vector<std::string> fields = readFields(content, 2);
  if (fields.size() < 2) return std::nullopt;
  return rt::CLng(rt::Variant(rt::Val(rt::fromAnsi(fields[1]))));
}

}  // namespace stitch

#include "Notifier/SearchKey.h"

#include "Platform/Runtime/Text.h"

namespace notifier {

namespace {
constexpr size_t kMaxPaddedKey = 236;
constexpr size_t kMaxKey = 255;
}  // namespace

std::optional<std::string> MakeFieldKey(const xb::Table& table, std::string_view field, std::string_view value) {
  const int index = table.fieldIndex(field);
  if (index < 0) return std::nullopt;
  // Widths count characters of the table's code page, one byte each.
  const size_t length = rt::toAnsi(value).size();
  if (length > kMaxKey) return std::nullopt;
  const size_t width = std::min(static_cast<size_t>(table.fields()[static_cast<size_t>(index)].length), kMaxPaddedKey);
  std::string key(value);
  if (length < width) key.append(width - length, ' ');
  return key;
}

xb::Query keyQuery(xb::Table& table, std::string_view field, const std::string& key) {
  return xb::Query::equals(table, field, key);
}

bool holdsKey(const xb::Table& table, int field, std::string_view key) {
  // The field's text without trailing blanks equals the key without them: the
  // structured query's rule for a text field.
  return rt::toAnsi(table.getText(field)) == rt::toAnsi(rt::rtrim(key));
}

}  // namespace notifier

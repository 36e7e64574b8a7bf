// Search keys: how a name from outside (a document, a workflow) is looked up in a
// text field of a hub table.
//
// A name is never pasted into expression text: the lookups use the engine's
// structured equality query with the key as a value, so a quote or an operator in
// a name is just a character of the name. A key matches a field that holds the
// same text followed by blanks only, so OC42 finds "OC42   " and not "OC420".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/XBase/Query.h"
#include "Platform/XBase/Table.h"

namespace notifier {

// The key for `value` in the table's field `field`: the value padded with blanks
// to the field's width, but to no more than 236 characters; a longer value stays
// as it is. None when the table has no such field or the value is longer than
// 255 characters.
std::optional<std::string> MakeFieldKey(const xb::Table& table, std::string_view field, std::string_view value);

// The query that visits the rows whose field holds the key.
xb::Query keyQuery(xb::Table& table, std::string_view field, const std::string& key);

// True when the current row's field (by position) holds the key, by the rule of keyQuery.
bool holdsKey(const xb::Table& table, int field, std::string_view key);

}  // namespace notifier

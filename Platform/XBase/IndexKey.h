// Index keys from expression values: text padded with blanks to the key length,
// numbers and dates as 8-byte big-endian doubles with the sign bit flipped (all
// bits for negative numbers) so that byte order is numeric order, logicals as T/F.
#pragma once

#include <string>

#include "Platform/XBase/Value.h"

namespace xb {

std::string indexKey(const Value& v, size_t keyLength);

// The byte that trailing-count compression stands for in keys of this kind.
inline char trailByteFor(Value::Kind kind) { return kind == Value::Kind::Text ? ' ' : '\0'; }

// Key length of a key expression's value on a blank record: the text's width, or 8, or 1.
size_t keyLengthOf(const Value& blankValue);

}  // namespace xb

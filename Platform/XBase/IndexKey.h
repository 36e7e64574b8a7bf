// Index keys from expression values, in the forms whose byte order is the key
// order: text padded with blanks to the key length; numbers, dates and date-times
// as 8-byte big-endian doubles with the sign bit flipped (all bits for negative
// numbers); integers of 4-byte keys as big-endian 32-bit numbers with the sign bit
// flipped; logicals as T/F. A key of a nullable expression leads with one byte,
// 0x00 for null (the rest zero) and 0x80 otherwise.
#pragma once

#include <string>

#include "Platform/XBase/Value.h"

namespace xb {

struct KeyForm {
  Value::Kind kind = Value::Kind::Text;
  size_t length = 0;      // bytes in the index, the null marker included
  bool nullable = false;  // led by the null marker
  bool integer = false;   // a number as a 4-byte integer
};

std::string indexKey(const Value& v, const KeyForm& form);
inline std::string indexKey(const Value& v, size_t keyLength) { return indexKey(v, KeyForm{v.kind, keyLength}); }

// The byte that trailing-count compression stands for in keys of this kind.
inline char trailByteFor(Value::Kind kind) { return kind == Value::Kind::Text ? ' ' : '\0'; }

// Key length of a key expression's value on a blank record: the text's width, or 8, or 1.
size_t keyLengthOf(const Value& blankValue);

}  // namespace xb

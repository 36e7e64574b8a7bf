// The error numbers of the common controls' collections (tree view nodes, image
// list images).
#pragma once

#include <cstdint>

namespace forms::err {
inline constexpr int32_t IndexOutOfBounds = 35600;  // "Index out of bounds"
inline constexpr int32_t ElementNotFoundInCollection = 35601;  // "Element not found"
inline constexpr int32_t KeyNotUnique = 35602;      // "Key is not unique in collection"
inline constexpr int32_t InvalidKey = 35603;        // "Invalid key"
}  // namespace forms::err

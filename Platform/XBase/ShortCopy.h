// Copies of the few bytes of field values and index keys, made without a call
// into the C library for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xb {

// Copies n bytes; up to 32 without a call, by overlapping words.
inline void copyShort(char* to, const char* from, size_t n) {
  // Two blocks of a size that covers n, the second ending where the bytes end;
  // where they overlap they copy the same bytes.
  const auto overlapping = [to, from, n](auto block) {
    decltype(block) head, tail;
    std::memcpy(&head, from, sizeof block);
    std::memcpy(&tail, from + n - sizeof block, sizeof block);
    std::memcpy(to, &head, sizeof block);
    std::memcpy(to + n - sizeof block, &tail, sizeof block);
  };
  struct Block16 {
    char bytes[16];
  };
  if (n > 32) std::memcpy(to, from, n);
  else if (n > 16) overlapping(Block16{});
  else if (n >= 8) overlapping(uint64_t{});
  else if (n >= 4) overlapping(uint32_t{});
  else
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

// Sets n bytes to c; up to 16 without a call, by overlapping words (a plain loop
// would be turned into a call).
inline void fillShort(char* to, char c, size_t n) {
  const auto overlapping = [to, c, n](auto word) {
    std::memset(&word, c, sizeof word);
    std::memcpy(to, &word, sizeof word);
    std::memcpy(to + n - sizeof word, &word, sizeof word);
  };
  if (n > 16) std::memset(to, c, n);
  else if (n >= 8) overlapping(uint64_t{});
  else if (n >= 4) overlapping(uint32_t{});
  else if (n >= 2) overlapping(uint16_t{});
  else if (n == 1) *to = c;
}

}  // namespace xb

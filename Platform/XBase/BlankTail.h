// The blank tail of a field's bytes, found 16 bytes a step where the processor
// compares so many at once: for trimming texts and for keeping only what a field
// holds before its padding.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xb {

// How many of the first `n` bytes of `run` to keep so that only bytes of which
// `blank(i)` holds follow; 16 bytes a step where the processor compares so many at
// once, as most of a padded field's tail is blank. `blankBits(at)` gives the
// 16 bytes from `at` as bits, set where the byte is blank.
template <typename Blank, typename BlankBits>
size_t lengthBeforeBlanks(size_t n, Blank blank, BlankBits blankBits) {
#if defined(__SSE2__)
  for (; n >= 32; n -= 32) {
    const unsigned high = blankBits(n - 16), low = blankBits(n - 32);
    if ((high & low) != 0xFFFF) {
      if (high != 0xFFFF) return n - static_cast<size_t>(std::countl_zero(static_cast<uint16_t>(~high)));
      return n - 16 - static_cast<size_t>(std::countl_zero(static_cast<uint16_t>(~low)));
    }
  }
  if (n >= 16) {
    if (const unsigned bits = blankBits(n - 16); bits != 0xFFFF)
      return n - static_cast<size_t>(std::countl_zero(static_cast<uint16_t>(~bits)));
    n -= 16;
  }
#else
  (void)blankBits;
#endif
  while (n > 0 && blank(n - 1)) --n;
  return n;
}

#if defined(__SSE2__)
inline __m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
#endif

}  // namespace xb

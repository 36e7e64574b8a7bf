// Memory a walk fills once, megabytes of it, fresh in each process: where it is
// that large it is taken from a 2 MB boundary and advised for 2 MB pages, so that
// the system can give it as a few large pages rather than a fault for every 4 KB
// page (on a virtual machine whose host keeps the page tables, the faults cost
// more than writing the bytes). Only a hint: small pages serve all the same.
// The walk's vectors of a value per entry, hundreds of kilobytes each, take their
// room the same way (FreshVector): a few large pages cost less than the faults of
// their small ones, and less than making those at once.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace xb {

struct FreeMemory {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using FreshArray = std::unique_ptr<T[], FreeMemory>;

// `bytes` of fresh memory, not cleared: from `largeFrom` bytes on taken from a 2 MB
// boundary and advised for 2 MB pages (rounded up to whole pages), else from
// malloc; null when there is no memory.
inline void* freshBytes(size_t bytes, size_t largeFrom) noexcept {
  constexpr size_t kLargePage = 2 * 1024 * 1024;
  if (bytes < largeFrom) return std::malloc(bytes > 0 ? bytes : 1);
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* p = std::aligned_alloc(kLargePage, rounded);
  if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

// Room for `count` values of T, not cleared (only what is written is read); null
// when there is no memory.
template <class T>
FreshArray<T> freshArray(size_t count) noexcept {
  return FreshArray<T>(static_cast<T*>(freshBytes(count * sizeof(T), 1024 * 1024)));
}

// The walk's vectors take room of kLargeFrom bytes or more as freshArray does;
// under AddressSanitizer, which checks what malloc gives, all of it from malloc.
template <class T>
struct FreshAllocator {
  using value_type = T;
#if defined(__SANITIZE_ADDRESS__)
  static constexpr size_t kLargeFrom = SIZE_MAX;
#else
  static constexpr size_t kLargeFrom = 256 * 1024;
#endif
  FreshAllocator() = default;
  template <class U>
  FreshAllocator(const FreshAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = freshBytes(n * sizeof(T), kLargeFrom);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  friend bool operator==(const FreshAllocator&, const FreshAllocator&) { return true; }
};
template <class T>
using FreshVector = std::vector<T, FreshAllocator<T>>;
using FreshString = std::basic_string<char, std::char_traits<char>, FreshAllocator<char>>;

}  // namespace xb

// Memory a walk fills once, megabytes of it, fresh in each process: where it is
// that large it is taken from a 2 MB boundary and advised for 2 MB pages, so that
// the system can give it as a few large pages rather than a fault for every 4 KB
// page (on a virtual machine whose host keeps the page tables, the faults cost
// more than writing the bytes). Only a hint: small pages serve all the same.
// The walk's vectors of a value per entry or record, hundreds of kilobytes each,
// have their pages made at once when they are taken (FreshVector), for the same
// reason.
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

// Room for `count` values of T, not cleared (only what is written is read); null
// when there is no memory.
template <class T>
FreshArray<T> freshArray(size_t count) noexcept {
  constexpr size_t kLargePage = 2 * 1024 * 1024;
  const size_t bytes = count * sizeof(T);
  if (bytes < kLargePage / 2) return FreshArray<T>(static_cast<T*>(std::malloc(bytes > 0 ? bytes : 1)));
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* p = std::aligned_alloc(kLargePage, rounded);
  if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
  return FreshArray<T>(static_cast<T*>(p));
}

// Takes room of kPopulateFrom bytes or more as a mapping whose pages are made in
// one call, rather than by a fault at the first write of each; smaller room, and
// all room under AddressSanitizer (which checks what malloc gives), from malloc.
template <class T>
struct FreshAllocator {
  using value_type = T;
#if defined(__SANITIZE_ADDRESS__)
  static constexpr size_t kPopulateFrom = SIZE_MAX;
#else
  static constexpr size_t kPopulateFrom = 64 * 1024;
#endif
  FreshAllocator() = default;
  template <class U>
  FreshAllocator(const FreshAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    void* p = nullptr;
    if (bytes >= kPopulateFrom) {
      p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      if (p == MAP_FAILED) p = nullptr;
    } else {
      p = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kPopulateFrom) ::munmap(p, bytes);
    else std::free(p);
  }
  friend bool operator==(const FreshAllocator&, const FreshAllocator&) { return true; }
};
template <class T>
using FreshVector = std::vector<T, FreshAllocator<T>>;
using FreshString = std::basic_string<char, std::char_traits<char>, FreshAllocator<char>>;

}  // namespace xb

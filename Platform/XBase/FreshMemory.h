// Memory a walk fills once, megabytes of it, fresh in each process: where it is
// that large it is taken from a 2 MB boundary and advised for 2 MB pages, so that
// the system can give it as a few large pages rather than a fault for every 4 KB
// page (on a virtual machine whose host keeps the page tables, the faults cost
// more than writing the bytes). Only a hint: small pages serve all the same.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>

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

}  // namespace xb

#include "Platform/Stitch/MergeHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace stitch {

namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
constexpr uintptr_t kPage = 4096;
constexpr size_t kReserve = size_t{16} << 20;

uintptr_t programBreak() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }

}  // namespace

void useLargePagesForHeap() {
  // Blocks below 32 MB come from the heap (the update a merge builds included,
  // instead of a fresh mapping of its own), and a freed block stays for the next.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);

  // The break moved to one page before a 2 MB boundary: the header the allocator
  // writes in front of the reserved block lands in that page, and the large pages
  // after it stay untouched until the advice is given (a range that already holds
  // a small page is never given a large one when it is first written).
  const uintptr_t start = programBreak();
  const uintptr_t boundary = (start + kPage + kLargePage - 1) & ~(kLargePage - 1);
  if (::sbrk(static_cast<intptr_t>(boundary - kPage - start)) == reinterpret_cast<void*>(-1)) return;
  void* block = std::malloc(kReserve);
  if (!block) return;
  // Where the allocator could not grow the heap (and mapped the block instead),
  // the break stays below the boundary and nothing is advised.
  const uintptr_t end = programBreak() & ~(kLargePage - 1);
  if (end > boundary) ::madvise(reinterpret_cast<void*>(boundary), end - boundary, MADV_HUGEPAGE);
  std::free(block);  // back to the top of the heap, kept there for the merge
}

}  // namespace stitch

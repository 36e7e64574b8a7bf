#include "Platform/XBase/BlockCache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

namespace xb {

namespace {

constexpr size_t kChunkBytes = 2 * 1024 * 1024;  // one huge page

// Chunks that caches gave back, for the next cache; never destroyed, as tables
// may still close while the process ends.
struct ChunkPool {
  std::mutex mutex;
  std::vector<char*> chunks;
};

ChunkPool& pool() {
  static auto* p = new ChunkPool;
  return *p;
}

// Not zeroed first: the file's bytes fill a slot before it is read.
char* takeChunk(size_t bytes) {
  if (bytes == kChunkBytes) {
    ChunkPool& p = pool();
    const std::lock_guard lock(p.mutex);
    if (!p.chunks.empty()) {
      char* chunk = p.chunks.back();
      p.chunks.pop_back();
      return chunk;
    }
  }
  if (bytes != kChunkBytes) {
    auto* block = static_cast<char*>(std::aligned_alloc(bytes, bytes));
    if (!block) throw std::bad_alloc();
    return block;
  }
  // Memory of its own, aligned to a huge page and marked before its first use,
  // so that the system can give it as one huge page (only a hint: small pages work too).
  void* area = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<char*>(area);
  auto* chunk = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kChunkBytes - 1) & ~(kChunkBytes - 1));
  if (chunk > start) ::munmap(start, static_cast<size_t>(chunk - start));
  if (chunk + kChunkBytes < start + 2 * kChunkBytes)
    ::munmap(chunk + kChunkBytes, static_cast<size_t>(start + 2 * kChunkBytes - (chunk + kChunkBytes)));
  ::madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
  return chunk;
}

void giveChunk(char* chunk, size_t bytes) {
  if (bytes == kChunkBytes) {
    ChunkPool& p = pool();
    const std::lock_guard lock(p.mutex);
    if ((p.chunks.size() + 1) * kChunkBytes <= BlockCache::kMaxBytes) return p.chunks.push_back(chunk);
    ::munmap(chunk, kChunkBytes);
    return;
  }
  std::free(chunk);
}

}  // namespace

char* BlockCache::slot() {
  if (free_.empty()) {
    // The first block comes alone, so that a small table takes no more; a
    // larger one takes chunks of several blocks.
    const size_t bytes = chunks_.empty() ? kBlockSize : kChunkBytes;
    chunks_.push_back({takeChunk(bytes), bytes});
    for (size_t i = bytes / kBlockSize; i-- > 0;) free_.push_back(chunks_.back().bytes + i * kBlockSize);
  }
  char* s = free_.back();
  free_.pop_back();
  return s;
}

void BlockCache::drop(Block& b) {
  if (!b.bytes) return;
  free_.push_back(b.bytes);
  b = Block{};
  bytes_ -= kBlockSize;
}

const BlockCache::Block* BlockCache::block(const File& file, uint64_t index, size_t needed, bool onward) {
  if (index < blocks_.size()) {
    Block& b = blocks_[index];
    // A block read when the file was shorter may hold more bytes now.
    if (b.bytes && b.size >= needed) return &b;
    drop(b);
  }
  if (onward || bytes_ + kBlockSize > kMaxBytes) restart();
  if (index >= blocks_.size()) blocks_.resize(static_cast<size_t>(index) + 1);
  Block& b = blocks_[index];
  b.bytes = slot();
  bytes_ += kBlockSize;
  try {
    b.size = file.readInto(index * kBlockSize, b.bytes, kBlockSize);
  } catch (...) {
    drop(b);
    throw;
  }
  return &b;
}

std::string_view BlockCache::view(const File& file, uint64_t offset, size_t n, bool onward) {
  const size_t within = static_cast<size_t>(offset % kBlockSize);
  if (n == 0 || within + n > kBlockSize) return {};
  const Block* b = block(file, offset / kBlockSize, within + n, onward);
  if (b->size < within + n) return {};
  return {b->bytes + within, n};
}

bool BlockCache::read(const File& file, uint64_t offset, size_t n, std::string& out, bool onward) {
  out.resize(n);
  size_t done = 0;
  while (done < n) {
    const uint64_t at = offset + done;
    const size_t within = static_cast<size_t>(at % kBlockSize);
    const size_t take = std::min(n - done, kBlockSize - within);
    const Block* b = block(file, at / kBlockSize, within + take, onward);
    if (b->size < within + take) return false;
    std::copy_n(b->bytes + within, take, out.data() + done);
    done += take;
  }
  return true;
}

void BlockCache::update(uint64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const uint64_t at = offset + done;
    const size_t within = static_cast<size_t>(at % kBlockSize);
    const size_t take = std::min(bytes.size() - done, kBlockSize - within);
    const uint64_t index = at / kBlockSize;
    if (index < blocks_.size() && blocks_[index].bytes) {
      Block& b = blocks_[index];
      if (b.size >= within + take) std::copy_n(bytes.data() + done, take, b.bytes + within);
      else drop(b);  // the file grew past this block's bytes: read it again when needed
    }
    done += take;
  }
}

void BlockCache::clear() {
  blocks_.clear();
  free_.clear();
  for (const Chunk& c : chunks_) giveChunk(c.bytes, c.size);
  chunks_.clear();
  bytes_ = 0;
}

void BlockCache::restart() {
  for (Block& b : blocks_) drop(b);
  blocks_.clear();
}

}  // namespace xb

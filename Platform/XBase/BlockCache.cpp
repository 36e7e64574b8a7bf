#include "Platform/XBase/BlockCache.h"

#include <algorithm>

namespace xb {

const BlockCache::Block* BlockCache::block(const File& file, uint64_t index, size_t needed) {
  auto it = blocks_.find(index);
  // A block read when the file was shorter may hold more bytes now.
  if (it != blocks_.end() && it->second.size >= needed) return &it->second;
  if (it != blocks_.end()) {
    bytes_ -= kBlockSize;
    blocks_.erase(it);
  }
  if (bytes_ + kBlockSize > kMaxBytes) restart();
  Block b;
  if (spare_.empty()) {
    b.bytes = std::make_unique_for_overwrite<char[]>(kBlockSize);
  } else {
    b.bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  b.size = file.readInto(index * kBlockSize, b.bytes.get(), kBlockSize);
  bytes_ += kBlockSize;
  return &blocks_.emplace(index, std::move(b)).first->second;
}

bool BlockCache::read(const File& file, uint64_t offset, size_t n, std::string& out) {
  out.resize(n);
  size_t done = 0;
  while (done < n) {
    const uint64_t at = offset + done;
    const uint64_t index = at / kBlockSize;
    const size_t within = static_cast<size_t>(at % kBlockSize);
    const size_t take = std::min(n - done, kBlockSize - within);
    const Block* b = block(file, index, within + take);
    if (b->size < within + take) return false;
    std::copy_n(b->bytes.get() + within, take, out.data() + done);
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
    const auto it = blocks_.find(at / kBlockSize);
    if (it != blocks_.end()) {
      if (it->second.size >= within + take) std::copy_n(bytes.data() + done, take, it->second.bytes.get() + within);
      else {
        bytes_ -= kBlockSize;
        blocks_.erase(it);  // the file grew past this block's bytes: read it again when needed
      }
    }
    done += take;
  }
}

void BlockCache::clear() {
  blocks_.clear();
  spare_.clear();
  bytes_ = 0;
}

void BlockCache::restart() {
  for (auto& [index, b] : blocks_) spare_.push_back(std::move(b.bytes));
  blocks_.clear();
  bytes_ = 0;
}

}  // namespace xb

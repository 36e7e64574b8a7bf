// Reading a file through blocks held in memory, for walks over many records:
// one system call brings in a block of records instead of one record, so a walk
// in record or tag order reads at about the speed of the file's bytes.
//
// A block shows the file as it was when the block was read. The table uses the
// cache only while walking (top, skip) and forgets it when a walk starts, when it
// goes to a record directly and when it takes a lock, so that a record read after
// those is read afresh; its own writes go into the cache as well as the file.
// The memory held is bounded (kMaxBytes): past it, the cache starts over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/XBase/FileIo.h"

namespace xb {

class BlockCache {
 public:
  static constexpr size_t kBlockSize = 256 * 1024;
  static constexpr size_t kMaxBytes = 128 * 1024 * 1024;

  // Copies the n bytes at offset into out; false when the file holds fewer.
  bool read(const File& file, uint64_t offset, size_t n, std::string& out);
  // Puts bytes just written at offset into the blocks held (none are read for it).
  void update(uint64_t offset, std::string_view bytes);
  void clear();
  // Forgets the blocks' bytes but keeps their buffers for the walk that starts,
  // so that a new walk does not take fresh memory (and its page faults) again.
  void restart();

 private:
  // Block buffers are not zeroed first: the file's bytes fill them.
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  const Block* block(const File& file, uint64_t index, size_t needed);

  std::unordered_map<uint64_t, Block> blocks_;
  std::vector<std::unique_ptr<char[]>> spare_;
  size_t bytes_ = 0;
};

}  // namespace xb

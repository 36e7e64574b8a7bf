// Reading a file through blocks held in memory, for walks over many records:
// one system call brings in a block of records instead of one record, so a walk
// in record or tag order reads at about the speed of the file's bytes.
//
// A block shows the file as it was when the block was read. The table uses the
// cache while walking in record order (one block, reused) and to read a tag's
// nodes whole (`tagKeys`); it forgets it when a walk starts, when it goes to a
// record directly and when it takes a lock, so that a record read after those is
// read afresh; its own writes go into the cache as well as the file. The memory
// held is bounded (kMaxBytes, a few MB): past it, the cache starts over.
//
// The file is read, never mapped: a file that another process cuts short gives
// short reads (the records past its end are not there), never a fault.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/XBase/FileIo.h"

namespace xb {

class BlockCache {
 public:
  static constexpr size_t kBlockSize = 256 * 1024;
  static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

  BlockCache() = default;
  ~BlockCache() { clear(); }
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // Copies the n bytes at offset into out; false when the file holds fewer.
  bool read(const File& file, uint64_t offset, size_t n, std::string& out, bool onward = false);
  // The n bytes at offset in place, when one block holds them all; else empty (and
  // the caller reads them with `read`). Valid until the cache is next used to read,
  // restarted or cleared. `onward`: the caller reads on through the file and will
  // not come back, so a block it needs anew takes the place of those held (one
  // block's memory, which stays in the processor's cache, instead of the file's).
  std::string_view view(const File& file, uint64_t offset, size_t n, bool onward = false);
  // Puts bytes just written at offset into the blocks held (none are read for it).
  void update(uint64_t offset, std::string_view bytes);
  void clear();
  // Forgets the blocks' bytes but keeps their memory for the walk that starts,
  // so that a new walk does not take fresh memory (and its page faults) again.
  void restart();

 private:
  struct Block {
    char* bytes = nullptr;  // a slot of one of chunks_; null: not read
    size_t size = 0;
  };
  const Block* block(const File& file, uint64_t index, size_t needed, bool onward);
  void drop(Block& b);
  char* slot();

  // Block memory comes in chunks of several blocks, asked of the system as huge
  // pages where it can (fewer page-table walks over a large tag's nodes). The
  // chunks of a cache that is cleared go to a pool of the process (at most
  // kMaxBytes) for the next cache, so that a table opened again to be walked
  // again does not take fresh memory, which the system must clear first.
  struct Chunk {
    char* bytes;
    size_t size;
  };
  std::vector<Chunk> chunks_;
  std::vector<char*> free_;    // slots of chunks_ that hold no block
  std::vector<Block> blocks_;  // by block index
  size_t bytes_ = 0;           // memory of the blocks held
};

}  // namespace xb

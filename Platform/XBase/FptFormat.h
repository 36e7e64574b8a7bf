// Layout of an .fpt memo file: a 512-byte header (big-endian number of the next
// free block at 0, big-endian block size at 6), then blocks. A memo starts at a
// block with a big-endian type (1 = text) and length, followed by its bytes;
// the table's memo field holds the number of its first block (0 or blanks: none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

namespace fpt {
inline constexpr size_t kHeaderSize = 512;
inline constexpr uint16_t kDefaultBlockSize = 64;
inline constexpr uint32_t kTypeText = 1;
inline constexpr size_t kBlockHeaderSize = 8;
}  // namespace fpt

struct MemoHeader {
  uint32_t nextFree = 0;
  uint16_t blockSize = fpt::kDefaultBlockSize;
};

// Raises BadMemo for a header that cannot be right.
MemoHeader parseMemoHeader(std::string_view bytes);
std::string buildMemoHeader(const MemoHeader& h);

// Length of the memo whose block header is `blockHead` (8 bytes); raises BadMemo
// when the length reaches beyond `available` bytes.
uint32_t memoLength(std::string_view blockHead, uint64_t available);

// The block bytes of a text memo: block header and data, padded to whole blocks.
std::string buildMemoBlocks(std::string_view data, uint16_t blockSize);

}  // namespace xb

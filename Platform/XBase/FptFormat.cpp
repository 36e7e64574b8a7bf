#include "Platform/XBase/FptFormat.h"

#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

MemoHeader parseMemoHeader(std::string_view b) {
  if (b.size() < fpt::kHeaderSize) fail(err::BadMemo, "Memo file header too short");
  MemoHeader h;
  h.nextFree = be32(b.data());
  h.blockSize = be16(b.data() + 6);
  // FoxPro allows block sizes from 1 (stored as 0 meaning the default) to 16 KB.
  if (h.blockSize == 0) fail(err::BadMemo, "Memo block size 0");
  return h;
}

std::string buildMemoHeader(const MemoHeader& h) {
  std::string b(fpt::kHeaderSize, '\0');
  putBe32(b.data(), h.nextFree);
  putBe16(b.data() + 6, h.blockSize);
  return b;
}

uint32_t memoLength(std::string_view head, uint64_t available) {
  if (head.size() < fpt::kBlockHeaderSize) fail(err::BadMemo, "Memo block beyond the end of the file");
  const uint32_t length = be32(head.data() + 4);
  if (length > available) fail(err::BadMemo, "Memo longer than its file");
  return length;
}

std::string buildMemoBlocks(std::string_view data, uint16_t blockSize) {
  const size_t used = fpt::kBlockHeaderSize + data.size();
  const size_t blocks = (used + blockSize - 1) / blockSize;
  std::string b(blocks * blockSize, '\0');
  putBe32(b.data(), fpt::kTypeText);
  putBe32(b.data() + 4, static_cast<uint32_t>(data.size()));
  b.replace(fpt::kBlockHeaderSize, data.size(), data);
  return b;
}

}  // namespace xb

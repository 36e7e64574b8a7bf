// The .fpt memo file header and memo blocks.
#include "Platform/XBase/FptFormat.h"

#include <gtest/gtest.h>

#include "Platform/XBase/XBaseError.h"

namespace xb {
namespace {

TEST(FptFormatTest, HeaderAndBlocks) {
  const std::string head = buildMemoHeader(MemoHeader{8, 64});
  EXPECT_EQ(parseMemoHeader(head).nextFree, 8u);
  EXPECT_THROW(parseMemoHeader(head.substr(0, 100)), rt::Error);
  EXPECT_THROW(parseMemoHeader(buildMemoHeader(MemoHeader{8, 0})), rt::Error);
  const std::string blocks = buildMemoBlocks("hello", 64);
  EXPECT_EQ(blocks.size(), 64u);
  EXPECT_EQ(memoLength(blocks, 56), 5u);
  EXPECT_THROW(memoLength(blocks, 4), rt::Error);
  EXPECT_EQ(buildMemoBlocks(std::string(57, 'x'), 64).size(), 128u);
}

}  // namespace
}  // namespace xb

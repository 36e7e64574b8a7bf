// The .cdx layout: leaf compression, interior nodes, tag headers and whole files,
// and damaged files that must be refused rather than read out of bounds.
#include "Platform/XBase/CdxFile.h"

#include <gtest/gtest.h>

#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {
namespace {

std::vector<KeyEntry> textKeys() {
  return {{"ALPHA     ", 3}, {"ALPHABET  ", 1}, {"ALPS      ", 2}, {"          ", 9}, {"B         ", 70000}};
}

TEST(CdxFormatTest, LeafRoundTripWithCompression) {
  std::vector<KeyEntry> keys = textKeys();
  std::sort(keys.begin(), keys.end(), keyLess);
  const int entryBytes = leafEntryBytes(70000, 10);
  ASSERT_EQ(leafCapacity(keys, 0, 10, ' ', entryBytes), keys.size());
  Node links;
  links.attributes = cdx::kAttrLeaf | cdx::kAttrRoot;
  const std::string page = buildLeaf(keys, 0, keys.size(), links, 10, ' ', entryBytes);
  ASSERT_EQ(page.size(), cdx::kPageSize);
  const Node back = parseNode(page, 10, ' ');
  EXPECT_TRUE(back.isLeaf());
  EXPECT_EQ(back.keys, keys);
  // Shared prefixes and trailing blanks are not stored: the data area holds
  // "ALPHA" + "BET" + "S" + "" + "B" = 10 bytes.
  EXPECT_EQ(le16(page.data() + 12), cdx::kLeafSpace - keys.size() * entryBytes - 10);
}

TEST(CdxFormatTest, NumericKeysCompressTrailingZeroBytes) {
  std::vector<KeyEntry> keys = {{std::string("\xC0\x08\0\0\0\0\0\0", 8), 1}, {std::string("\xC0\x10\0\0\0\0\0\0", 8), 2}};
  Node links;
  links.attributes = cdx::kAttrLeaf;
  const std::string page = buildLeaf(keys, 0, 2, links, 8, '\0', 3);
  EXPECT_EQ(parseNode(page, 8, '\0').keys, keys);
}

TEST(CdxFormatTest, InteriorRoundTrip) {
  Node n;
  n.attributes = cdx::kAttrRoot;
  n.keys = {{"AB", 4}, {"CD", 9}};
  n.children = {1024, 1536};
  const Node back = parseNode(buildInterior(n, 2), 2, ' ');
  EXPECT_FALSE(back.isLeaf());
  EXPECT_EQ(back.keys, n.keys);
  EXPECT_EQ(back.children, n.children);
}

TEST(CdxFormatTest, TagHeaderKeepsExpressions) {
  TagHeader h;
  h.keyLength = 8;
  h.keyExpr = "SUBMITTED";
  h.forExpr = "SUBMITTED > 0";
  const TagHeader back = parseTagHeader(buildTagHeader(h));
  EXPECT_EQ(back.keyExpr, "SUBMITTED");
  EXPECT_EQ(back.forExpr, "SUBMITTED > 0");
  EXPECT_EQ(back.keyLength, 8);
  EXPECT_NE(back.options & cdx::kOptFor, 0);
  // Bytes 504-505 left 0, or holding the pool's total length as some writers do.
  std::string bytes = buildTagHeader(h);
  for (uint16_t at : {uint16_t{0}, uint16_t{10 + 14}}) {
    bytes[504] = static_cast<char>(at);
    EXPECT_EQ(parseTagHeader(bytes).forExpr, "SUBMITTED > 0") << at;
  }
  h.forExpr.clear();
  EXPECT_EQ(parseTagHeader(buildTagHeader(h)).forExpr, "");
}

// The collating sequence a writer names among the header's reserved bytes is read
// wherever it stands, and the reserved bytes survive a rewrite of the header.
TEST(CdxFormatTest, TagHeaderNamesItsCollatingSequence) {
  TagHeader h;
  h.keyLength = 10;
  h.keyExpr = "NAME";
  std::string bytes = buildTagHeader(h);
  EXPECT_EQ(parseTagHeader(bytes).collation, "");
  EXPECT_TRUE(parseTagHeader(bytes).machineOrder());
  for (size_t at : {size_t{470}, size_t{16}, size_t{493}}) {
    std::string named = bytes;
    named.replace(at, 8, std::string("GENERAL\0", 8));
    const TagHeader back = parseTagHeader(named);
    EXPECT_EQ(back.collation, "GENERAL") << at;
    EXPECT_FALSE(back.machineOrder());
    EXPECT_EQ(buildTagHeader(back), named) << at;
  }
  std::string machine = bytes;
  machine.replace(470, 8, std::string("MACHINE\0", 8));
  EXPECT_TRUE(parseTagHeader(machine).machineOrder());
  // Letters that run on from other bytes name nothing.
  std::string inside = bytes;
  inside.replace(470, 9, std::string("XGENERAL\0", 9));
  EXPECT_EQ(parseTagHeader(inside).collation, "");
}

TEST(CdxFormatTest, WholeFileRoundTrip) {
  std::vector<TagContent> tags(2);
  tags[0].name = "NAME";
  tags[0].header.keyLength = 10;
  tags[0].header.keyExpr = "NAME";
  for (uint32_t i = 1; i <= 3000; ++i) tags[0].keys.push_back({"K" + std::to_string(i * 7 % 3001) + "        ", i});
  for (auto& k : tags[0].keys) k.key.resize(10, ' ');
  std::sort(tags[0].keys.begin(), tags[0].keys.end(), keyLess);
  tags[1].name = "EMPTY";
  tags[1].header.keyLength = 4;
  tags[1].header.keyExpr = "CODE";
  const std::string file = buildCdx(tags, 5);
  const PageSource src = [&](uint64_t at, size_t n) { return at < file.size() ? file.substr(at, n) : std::string(); };
  const std::vector<TagInfo> dir = readDirectory(src, file.size());
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(dir[0].name, "EMPTY");
  EXPECT_EQ(dir[1].name, "NAME");
  EXPECT_EQ(dir[1].header.counter, 5u);
  EXPECT_TRUE(readTagKeys(src, file.size(), dir[0].header, ' ').empty());
  EXPECT_EQ(readTagKeys(src, file.size(), dir[1].header, ' '), tags[0].keys);
}

TEST(CdxFormatTest, DamagedFilesAreRefused) {
  std::vector<TagContent> tags(1);
  tags[0].name = "NAME";
  tags[0].header.keyLength = 10;
  tags[0].header.keyExpr = "NAME";
  tags[0].keys = textKeys();
  std::sort(tags[0].keys.begin(), tags[0].keys.end(), keyLess);
  const std::string good = buildCdx(tags, 1);
  const uint32_t tagAt = 1024, leafAt = 2048;
  auto with = [&](size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  std::string selfLoop(4, '\0');
  putLe32(selfLoop.data(), leafAt);
  std::string interior = good;  // the root made an interior node whose child is itself
  putLe16(interior.data() + leafAt, 1);
  putLe16(interior.data() + leafAt + 2, 1);
  putBe32(interior.data() + leafAt + 12 + 10 + 4, leafAt);
  const std::string damaged[] = {
      good.substr(0, 1500),                        // shorter than header and one node
      with(tagAt, std::string("\x01\x02\0\0", 4)), // tag root not on a page
      with(tagAt + 12, std::string("\0\0", 2)),    // key length 0
      with(leafAt, std::string("\x08\0", 2)),      // node attributes
      with(leafAt + 2, std::string("\xFF\x00", 2)),  // more keys than fit
      with(leafAt + 23, "\x09"),                   // entry width
      with(leafAt + 24, std::string("\xFF\xFF\xFF\xFF", 4)),  // duplicate and trail counts too big
      interior,
  };
  for (size_t i = 0; i < std::size(damaged); ++i) {
    SCOPED_TRACE(i);
    const std::string& b = damaged[i];
    const PageSource src = [&](uint64_t at, size_t n) { return at < b.size() ? b.substr(at, n) : std::string(); };
    EXPECT_THROW(
        {
          for (const TagInfo& t : readDirectory(src, b.size())) {
            if (!t.problem.empty()) fail(err::BadIndex, t.problem);  // a tag's own header is damaged
            readTagKeys(src, b.size(), t.header, ' ');
          }
        },
        rt::Error);
  }
}

}  // namespace
}  // namespace xb

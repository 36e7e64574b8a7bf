// The .dbf header: field layout rules, damaged headers, round trips.
#include "Platform/XBase/DbfFormat.h"

#include <gtest/gtest.h>

#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {
namespace {

TableHeader sampleHeader(bool vfp) {
  TableHeader h;
  h.fields = {{"DocName", 'C', 240}, {"status", 'n', 5}, {"DAY", 'D', 0}, {"NOTES", 'M', 0}};
  h.recordLength = layoutFields(h.fields, vfp);
  h.version = vfp ? dbf::kVisualFoxPro : dbf::kFoxPro2Memo;
  h.headerLength = static_cast<uint16_t>(32 + 32 * h.fields.size() + 1 + (vfp ? 263 : 0));
  h.recordCount = 2;
  return h;
}

TEST(DbfFormatTest, LayoutAndRoundTrip) {
  for (bool vfp : {false, true}) {
    const TableHeader h = sampleHeader(vfp);
    EXPECT_EQ(h.fields[0].name, "DOCNAME");
    EXPECT_EQ(h.fields[1].type, 'N');
    EXPECT_EQ(h.fields[3].length, vfp ? 4 : 10);
    EXPECT_EQ(h.recordLength, 1 + 240 + 5 + 8 + (vfp ? 4 : 10));
    const std::string bytes = buildHeader(h);
    ASSERT_EQ(bytes.size(), h.headerLength);
    const TableHeader back = parseHeader(bytes, bytes.size() + 2u * h.recordLength);
    EXPECT_EQ(back.recordCount, 2u);
    ASSERT_EQ(back.fields.size(), 4u);
    EXPECT_EQ(back.fields[2].offset, 1 + 240 + 5);
    EXPECT_EQ(back.fields[3].length, h.fields[3].length);
  }
}

TEST(DbfFormatTest, InvalidFieldLists) {
  const std::vector<std::vector<FieldDef>> bad = {
      {},
      {{"1ABC", 'C', 5}},
      {{"TOOLONGNAME", 'C', 5}},
      {{"A B", 'C', 5}},
      {{"A", 'C', 0}},
      {{"A", 'C', 255}},
      {{"A", 'N', 21}},
      {{"A", 'N', 5, 4}},
      {{"A", 'X', 5}},
      {{"A", 'C', 5}, {"a", 'N', 3}},
  };
  for (auto fields : bad) EXPECT_THROW(layoutFields(fields, false), rt::Error);
}

TEST(DbfFormatTest, DamagedHeaders) {
  const TableHeader h = sampleHeader(false);
  const std::string good = buildHeader(h);
  const uint64_t size = good.size() + 2u * h.recordLength;
  auto with = [&](size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  const std::string damaged[] = {
      good.substr(0, 20),                  // shorter than a header
      with(0, "\x04"),                      // unknown version
      with(8, std::string("\x10\x00", 2)),  // header length too small
      with(8, std::string("\xFF\x7F", 2)),  // header length beyond the file
      with(10, std::string("\x01\x00", 2)), // record length too small
      with(10, std::string("\x10\x00", 2)), // fields longer than the record
      with(32, "\r"),                       // no fields
  };
  for (const std::string& b : damaged) EXPECT_THROW(parseHeader(b, size), rt::Error);
  // A count beyond the records the file holds is cut to them.
  std::string more = good;
  putLe32(more.data() + 4, 1000);
  EXPECT_EQ(parseHeader(more, size).recordCount, 2u);
}

}  // namespace
}  // namespace xb

// Walks through the blocks read for them: every record shown as the file holds
// it, in place or across the edge of two blocks; changes of this open and of
// another one seen where they must be; a file that another open cuts short ends
// the walk instead of bringing the process down.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/Runtime/tests/RaisedError.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

// 1,004-byte records: a 256 KB block does not hold a whole number of them, so
// some records lie across two blocks. The key N puts the records in an order
// that jumps all over the file.
constexpr int kRows = 700;

int keyOf(int row) { return (row * 7919) % kRows; }

class WalkTest : public ::testing::Test {
 protected:
  WalkTest() {
    TableFixture f({{"NAME", 'C', 40}, {"P1", 'C', 254}, {"P2", 'C', 254}, {"P3", 'C', 254}, {"P4", 'C', 195},
                    {"N", 'N', 6}});
    for (int i = 0; i < kRows; ++i) f.row({"row" + std::to_string(i + 1), "", "", "", "", std::to_string(keyOf(i))});
    table_ = f.tag("NTAG", "N").write(path());
  }
  std::string path() const { return dir_.file("walk.dbf"); }
  // The NAME of every record in the selected order.
  static std::vector<std::string> names(Table& t) {
    std::vector<std::string> out;
    for (bool on = t.top(); on; on = t.skip()) out.push_back(t.getText("NAME"));
    return out;
  }
  // Walks to record n in record order.
  static void walkTo(Table& t, uint32_t n) {
    ASSERT_TRUE(t.top());
    while (t.recNo() != n) ASSERT_TRUE(t.skip());
  }

  test::TempDir dir_;
  std::unique_ptr<Table> table_;
};

TEST_F(WalkTest, ShowsEveryRecordInRecordAndInTagOrder) {
  std::vector<std::string> inRecordOrder, inTagOrder(kRows);
  for (int i = 0; i < kRows; ++i) {
    inRecordOrder.push_back("row" + std::to_string(i + 1));
    inTagOrder[static_cast<size_t>(keyOf(i))] = inRecordOrder.back();
  }
  EXPECT_EQ(names(*table_), inRecordOrder);
  table_->selectTag(table_->tag("NTAG"));
  EXPECT_EQ(names(*table_), inTagOrder);
  // Each record carries its own key, wherever in the blocks it lies.
  for (bool on = table_->top(); on; on = table_->skip())
    ASSERT_EQ(table_->getInteger("N"), keyOf(static_cast<int>(table_->recNo()) - 1));
}

TEST_F(WalkTest, ChangesMadeWhileWalkingAreWrittenAndShown) {
  for (bool tagOrder : {false, true}) {
    table_->selectTag(tagOrder ? table_->tag("NTAG") : TagRef{});
    const std::string mark = tagOrder ? "tag" : "rec";
    for (bool on = table_->top(); on; on = table_->skip())
      if (table_->recNo() % 3 == (tagOrder ? 1u : 0u)) table_->setText("NAME", mark + std::to_string(table_->recNo()));
  }
  auto expected = [](uint32_t n) { return std::string(n % 3 == 0 ? "rec" : n % 3 == 1 ? "tag" : "row") + std::to_string(n); };
  // This open's next walk shows its own writes; so does another open.
  auto other = Table::open(path());
  for (Table* t : {table_.get(), other.get()}) {
    t->selectTag(TagRef{});
    for (bool on = t->top(); on; on = t->skip()) ASSERT_EQ(t->getText("NAME"), expected(t->recNo())) << t->recNo();
  }
}

TEST_F(WalkTest, ChangesOfAnotherOpenAreSeenAfterTopGoAndALock) {
  auto writer = Table::open(path());
  auto change = [&](uint32_t n, const std::string& name) {
    ASSERT_TRUE(writer->go(n));
    writer->setText("NAME", name);
    writer->flush();
  };
  table_->selectTag(table_->tag("NTAG"));
  names(*table_);  // every block read
  change(5, "again");
  EXPECT_EQ(names(*table_)[static_cast<size_t>(keyOf(4))], "again");  // top reads afresh
  change(6, "went");
  ASSERT_TRUE(table_->go(6));
  EXPECT_EQ(table_->getText("NAME"), "went");

  table_->selectTag(TagRef{});
  walkTo(*table_, 10);  // the block of records 1 to 261 is read
  change(11, "locked");
  ASSERT_TRUE(table_->lockRecord(11));
  EXPECT_EQ(table_->getText("NAME"), "row10");  // the current record stays readable
  ASSERT_TRUE(table_->skip());
  EXPECT_EQ(table_->getText("NAME"), "locked");  // read afresh after the lock
  change(12, "all");
  ASSERT_TRUE(table_->lockAll());
  EXPECT_EQ(table_->getText("NAME"), "locked");
  ASSERT_TRUE(table_->skip());
  EXPECT_EQ(table_->getText("NAME"), "all");
  table_->unlock();
}

TEST_F(WalkTest, AFileCutShortByAnotherOpenEndsTheWalk) {
  walkTo(*table_, 100);
  const uint64_t header = std::filesystem::file_size(path()) - uint64_t{kRows} * 1004 - 1;
  std::filesystem::resize_file(path(), header + 50 * 1004);
  EXPECT_EQ(table_->getText("NAME"), "row100");  // the record shown stays readable

  EXPECT_EQ(names(*table_).size(), 50u);
  table_->selectTag(table_->tag("NTAG"));
  const std::vector<std::string> inTagOrder = names(*table_);
  EXPECT_EQ(inTagOrder.size(), 50u);  // the keys of the records cut off name nothing
  EXPECT_TRUE(table_->eof());
  EXPECT_FALSE(table_->go(60));
  // No current record:
  EXPECT_EQ(static_cast<uint32_t>(rt::test::raisedError([&] { table_->getText("NAME"); })), 0x80040E09u);
}

}  // namespace
}  // namespace xb

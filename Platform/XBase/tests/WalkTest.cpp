// Walks through the blocks read for them: every record shown as the file holds
// it, in place or across the edge of two blocks; changes of this open and of
// another one seen where they must be; a file that another open cuts short ends
// the walk instead of bringing the process down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>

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
    for (bool on = table_->top(); on; on = table_->skip()) {
      // A field read first, so that the record is written whole from what was read.
      ASSERT_EQ(table_->getInteger("N"), keyOf(static_cast<int>(table_->recNo()) - 1));
      if (table_->recNo() % 3 == (tagOrder ? 1u : 0u)) {
        ASSERT_TRUE(table_->lockRecord(table_->recNo()));
        table_->setText("NAME", mark + std::to_string(table_->recNo()));
      }
    }
  }
  auto expected = [](uint32_t n) { return std::string(n % 3 == 0 ? "rec" : n % 3 == 1 ? "tag" : "row") + std::to_string(n); };
  // This open's next walk shows its own writes; so does another open. The fields
  // not changed keep their values.
  auto other = Table::open(path());
  for (Table* t : {table_.get(), other.get()}) {
    t->selectTag(TagRef{});
    for (bool on = t->top(); on; on = t->skip()) {
      ASSERT_EQ(t->getText("NAME"), expected(t->recNo())) << t->recNo();
      ASSERT_EQ(t->getText("N"), std::to_string(keyOf(static_cast<int>(t->recNo()) - 1))) << t->recNo();
    }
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

// A tag on 240-character keys that fill their field (nothing to compress): two
// entries to an interior node, a few to a leaf, so 300 records make a tree about
// nine levels deep over about a hundred leaves.
class DeepTagTest : public ::testing::Test {
 protected:
  DeepTagTest() {
    std::mt19937 random(7);
    TableFixture f({{"KEY", 'C', 240}, {"N", 'N', 5}});
    for (int i = 0; i < kCount; ++i) {
      std::string key(240, 'a');
      for (char& c : key) c = static_cast<char>('a' + random() % 26);
      keys_.push_back(key);
      f.row({key, std::to_string(i + 1)});
    }
    table_ = f.tag("KEYTAG", "KEY").write(dir_.file("deep.dbf"));
    table_->createTag(TagDef{"DOWNTAG", "KEY", "", false, false, true});
  }
  // (key, record number) of every record, in the order of the tag.
  std::vector<std::pair<std::string, uint32_t>> sorted(bool descending) const {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (size_t i = 0; i < keys_.size(); ++i) out.emplace_back(keys_[i], static_cast<uint32_t>(i + 1));
    std::sort(out.begin(), out.end());
    if (descending) std::reverse(out.begin(), out.end());
    return out;
  }
  static constexpr int kCount = 300;
  test::TempDir dir_;
  std::vector<std::string> keys_;
  std::unique_ptr<Table> table_;
};

TEST_F(DeepTagTest, TopAndGoReadOnePathOfTheTree) {
  for (const char* name : {"KEYTAG", "DOWNTAG"}) {
    SCOPED_TRACE(name);
    const bool descending = std::string(name) == "DOWNTAG";
    table_->selectTag(table_->tag(name));
    const auto expected = sorted(descending);

    uint64_t before = table_->tagReads();
    ASSERT_TRUE(table_->top());
    // The tag header's root and one node a level: about ten reads, where the tag
    // has about a hundred leaves and as many interior nodes.
    EXPECT_LE(table_->tagReads() - before, 12u);
    EXPECT_EQ(table_->recNo(), expected.front().second);

    std::vector<uint32_t> walked{table_->recNo()};
    while (table_->skip()) walked.push_back(table_->recNo());
    ASSERT_EQ(walked.size(), expected.size());
    for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], expected[i].second) << i;

    // Going to a record places the walk at its key by one path too; skip goes on from there.
    const size_t middle = 137;
    before = table_->tagReads();
    ASSERT_TRUE(table_->go(expected[middle].second));
    EXPECT_LE(table_->tagReads() - before, 12u);
    ASSERT_TRUE(table_->skip());
    EXPECT_EQ(table_->recNo(), expected[middle + 1].second);
    ASSERT_TRUE(table_->skip());
    EXPECT_EQ(table_->recNo(), expected[middle + 2].second);
  }
}

// Another open changes the tree under a walk (appends that split leaves, keys
// that move): the walk goes on in key order and shows no record twice. (A record
// whose key moves may be shown at its old place with its new key, and again at
// its new place, so order and count are checked on the records whose keys stay.)
TEST_F(DeepTagTest, AWalkGoesOnInOrderWhileAnotherOpenChangesTheTree) {
  for (const char* name : {"KEYTAG", "DOWNTAG"}) {
    SCOPED_TRACE(name);
    const bool descending = std::string(name) == "DOWNTAG";
    auto writer = Table::open(dir_.file("deep.dbf"));
    table_->selectTag(table_->tag(name));
    std::vector<std::pair<std::string, uint32_t>> seen;
    std::set<uint32_t> moved, shown;
    int step = 0;
    for (bool on = table_->top(); on; on = table_->skip(), ++step) {
      if (!moved.count(table_->recNo())) {
        ASSERT_TRUE(shown.insert(table_->recNo()).second) << "record " << table_->recNo() << " shown twice";
        seen.emplace_back(table_->getText("KEY"), table_->recNo());
      }
      if (step % 40 != 20) continue;
      // Keys just after and before the current one, and a record moved to the far end.
      for (const char last : {'0', '~'}) {
        writer->append();
        writer->setText("KEY", seen.back().first.substr(0, 239) + last);
        writer->flush();
      }
      moved.insert(static_cast<uint32_t>(step + 1));
      ASSERT_TRUE(writer->go(static_cast<uint32_t>(step + 1)));
      writer->setText("KEY", std::string(descending ? "A" : "~") + std::to_string(step));
      writer->flush();
    }
    for (size_t i = 1; i < seen.size(); ++i) {
      const bool inOrder = descending ? seen[i] < seen[i - 1] : seen[i - 1] < seen[i];
      ASSERT_TRUE(inOrder) << i << ": " << seen[i - 1].second << " then " << seen[i].second;
    }
    EXPECT_GE(shown.size(), static_cast<size_t>(kCount) - 10);
  }
}

// Another open empties the leaves just after the walk's place (their records'
// keys move to the far end), so their pages are freed. The walk must not follow
// the stale link of the leaf it holds into a freed page: it goes on from its
// last key, and meets the moved records at their new place. Once after a lock,
// once where the walk reaches the end of what it read ahead (64 entries after a
// start) and reads the leaves again without one.
TEST_F(DeepTagTest, AWalkFindsItsPlaceAgainWhenTheLeavesAfterItAreFreed) {
  for (const auto& [name, lock] : {std::pair{"KEYTAG", true}, std::pair{"DOWNTAG", true}, std::pair{"KEYTAG", false},
                                   std::pair{"DOWNTAG", false}}) {
    SCOPED_TRACE(std::string(name) + (lock ? " after a lock" : " without a lock"));
    const bool descending = std::string(name) == "DOWNTAG";
    auto expected = sorted(descending);
    table_->selectTag(table_->tag(name));
    ASSERT_TRUE(table_->top());
    const size_t at = lock ? 100 : 63, moved = 8;
    for (size_t i = 0; i < at; ++i) ASSERT_TRUE(table_->skip());
    ASSERT_EQ(table_->recNo(), expected[at].second);

    auto writer = Table::open(dir_.file("deep.dbf"));
    for (size_t i = at + 1; i <= at + moved; ++i) {
      ASSERT_TRUE(writer->go(expected[i].second));
      const std::string key = std::string(descending ? "A" : "~") + std::to_string(1000 + i);
      writer->setText("KEY", key);
      writer->flush();
      keys_[expected[i].second - 1] = key;
    }
    writer->close();
    if (lock) {
      ASSERT_TRUE(table_->lockRecord(table_->recNo()));  // what others wrote is read afresh
    }

    std::vector<uint32_t> rest;
    while (table_->skip()) rest.push_back(table_->recNo());
    table_->unlock();
    // What follows the current entry in the tag as it is now.
    const auto now = sorted(descending);
    const auto here = std::find(now.begin(), now.end(), expected[at]);
    ASSERT_NE(here, now.end());
    std::vector<uint32_t> want;
    for (auto it = here + 1; it != now.end(); ++it) want.push_back(it->second);
    EXPECT_EQ(rest, want);
  }
}

// Leaves whose links name themselves (damage): each step finds its place again
// from the root and meets the same link, so the walk ends in a clear error
// instead of going round for ever.
TEST_F(DeepTagTest, AWalkOverLeavesThatDoNotLinkUpEndsInAnError) {
  table_->close();
  std::string index = dir_.file("deep.cdx");
  if (!std::filesystem::exists(index)) index = dir_.file("deep.CDX");
  std::string bytes;
  {
    std::ifstream in(index, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto le32At = [&bytes](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  int damaged = 0;
  for (size_t page = 1024; page + 512 <= bytes.size(); page += 512) {
    const bool leaf = (static_cast<uint8_t>(bytes[page]) & 2) != 0 && static_cast<uint8_t>(bytes[page + 1]) == 0;
    // Leaves in the middle of a tag: both neighbours named.
    if (!leaf || le32At(page + 4) == 0xFFFFFFFF || le32At(page + 8) == 0xFFFFFFFF) continue;
    for (const size_t link : {page + 4, page + 8})
      for (int b = 0; b < 4; ++b) bytes[link + static_cast<size_t>(b)] = static_cast<char>(page >> (8 * b));
    ++damaged;
  }
  ASSERT_GT(damaged, 10);
  {
    std::ofstream out(index, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  auto damagedTable = Table::open(dir_.file("deep.dbf"));
  for (const char* tag : {"KEYTAG", "DOWNTAG"}) {
    SCOPED_TRACE(tag);
    damagedTable->selectTag(damagedTable->tag(tag));
    EXPECT_EQ(static_cast<uint32_t>(rt::test::raisedError([&] {
                for (bool on = damagedTable->top(); on; on = damagedTable->skip()) {
                }
              })),
              0x80040E02u);
  }
}

// A walk in tag order reads the coming records ahead, keeping of each only the
// fields read so far, stripped of what equals a blank record. Every value must
// still come out as the file holds it, whatever the field type (blanks inside
// and at the end of texts, numbers stored as bytes whose high bytes are zero,
// nulls, varchar lengths), and a field first read in the middle of a walk must
// show the record's own value.
TEST(ReadAheadTest, EveryFieldShowsWhatRecordOrderShows) {
  test::TempDir dir;
  CreateOptions vfp;
  vfp.format = TableFormat::VisualFoxPro;
  std::vector<FieldDef> fields = {{"NAME", 'C', 30}, {"CODE", 'I', 4}, {"AMOUNT", 'N', 12, 2}, {"FLAG", 'L', 1},
                                  {"NOTE", 'V', 40}, {"RAW", 'Q', 8},  {"ORD", 'N', 6},        {"PAD", 'C', 120}};
  fields[4].nullable = true;
  auto t = Table::create(dir.file("mixed.dbf"), fields, vfp);
  constexpr int kCount = 900;
  std::mt19937 random(7);
  const auto text = [&random](size_t most) {
    std::string s(random() % (most + 1), ' ');
    for (char& c : s) c = " ab\tZ"[random() % 5];  // blanks inside and at the end
    return s;
  };
  const int32_t codes[] = {0, 1, 256, 65536, -1, -256, 2147483647};
  for (int i = 0; i < kCount; ++i) {
    t->append();
    t->setText("NAME", text(30));
    t->setNumber("CODE", i % 3 == 0 ? codes[i / 3 % 7] : i);
    t->setNumber("AMOUNT", (i % 5 == 0) ? 0 : i * 1.25 - 300);
    t->setLogical("FLAG", i % 2 == 0);
    if (i % 4 == 0) t->setNull("NOTE");
    else t->setText("NOTE", text(40));
    t->setBytes("RAW", std::string(static_cast<size_t>(i % 9), static_cast<char>(i % 3)));  // zero bytes too
    t->setNumber("ORD", (i * 7919) % kCount);
    if (i % 6 == 0) t->setText("PAD", text(120));
    t->flush();
  }
  t->createTag(TagDef{"ORDTAG", "ORD", "", false});

  // Every field of every record as a walk in record order shows it.
  const auto valuesOf = [](Table& table) {
    std::vector<std::string> v;
    for (const FieldDef& f : table.fields())
      v.push_back(table.isNull(f.name) ? "<null>" : f.type == 'Q' ? table.getBytes(f.name) : table.getText(f.name));
    v.push_back(table.deleted() ? "deleted" : "");
    return v;
  };
  std::vector<std::vector<std::string>> expected(kCount + 1);
  auto reader = Table::open(dir.file("mixed.dbf"));
  for (bool on = reader->top(); on; on = reader->skip()) expected[reader->recNo()] = valuesOf(*reader);

  // Fields read from the start, and a field first read at the 300th step.
  for (const bool lateField : {false, true}) {
    SCOPED_TRACE(lateField ? "PAD and the rest first read midway" : "every field read from the start");
    reader->selectTag(reader->tag("ORDTAG"));
    int step = 0;
    std::vector<uint32_t> order;
    for (bool on = reader->top(); on; on = reader->skip(), ++step) {
      order.push_back(reader->recNo());
      const std::vector<std::string>& want = expected[reader->recNo()];
      if (lateField && step < 300) {
        ASSERT_EQ(reader->getText("NAME"), want[0]) << "record " << reader->recNo();
        ASSERT_EQ(reader->getText("CODE"), want[1]) << "record " << reader->recNo();
      } else {
        ASSERT_EQ(valuesOf(*reader), want) << "record " << reader->recNo();
      }
    }
    ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
    for (size_t i = 0; i < order.size(); ++i) ASSERT_EQ((order[i] - 1) * 7919 % kCount, i) << i;
  }
}

// Records whose fields are full (nothing to strip) and together larger than the
// memory a walk reads ahead, after a start of blank ones: the walk reads them in
// rounds, cut short where the memory ends, and shows each record once, in key
// order, with its own values.
TEST(ReadAheadTest, RecordsLargerThanTheReadAheadMemoryComeOnceEachInOrder) {
  test::TempDir dir;
  constexpr int kCount = 12000;  // 12,000 records of 1,007 bytes: about 12 MB
  std::vector<FieldDef> fields = {{"ORD", 'N', 6}};
  for (const char* name : {"B1", "B2", "B3", "B4"}) fields.push_back({name, 'C', 250});
  auto t = Table::create(dir.file("dense.dbf"), fields, {});
  // The first records in key order are blank: the walk's first round, which
  // sizes the next, meets only short records.
  const auto body = [](int i, int field) {
    if ((i * 7919) % kCount < 200) return std::string();
    std::string s(250, 'a');
    for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<char>('a' + (i * 31 + field * 7 + static_cast<int>(k)) % 26);
    return s;
  };
  for (int i = 0; i < kCount; ++i) {
    t->append();
    t->setNumber("ORD", (i * 7919) % kCount);
    for (int b = 1; b <= 4; ++b) t->setText("B" + std::to_string(b), body(i, b));
  }
  t->flush();
  t->createTag(TagDef{"ORDTAG", "ORD", "", false});
  t->selectTag(t->tag("ORDTAG"));

  int64_t step = 0;
  for (bool on = t->top(); on; on = t->skip(), ++step) {
    const int i = static_cast<int>(t->recNo()) - 1;
    ASSERT_EQ((static_cast<int64_t>(i) * 7919) % kCount, step) << "record " << t->recNo() << " out of order";
    for (int b = 1; b <= 4; ++b) ASSERT_EQ(t->getText("B" + std::to_string(b)), body(i, b)) << "record " << i + 1;
  }
  EXPECT_EQ(step, kCount);
}

// A table of more fields than the walk tracks one by one (the fields from the
// 63rd on are tracked together): a field among those, read first in the middle
// of a walk, shows the record's own value too.
TEST(ReadAheadTest, FieldsBeyondTheSixtySecondShowTheirOwnValues) {
  test::TempDir dir;
  constexpr int kFields = 100, kCount = 300;
  std::vector<FieldDef> fields = {{"ORD", 'N', 6}};
  for (int f = 1; f < kFields; ++f) fields.push_back({"F" + std::to_string(f), 'C', 6});
  auto t = Table::create(dir.file("wide.dbf"), fields, {});
  const auto value = [](int row, int field) { return std::to_string(row * 1000 + field); };
  for (int i = 0; i < kCount; ++i) {
    t->append();
    t->setNumber("ORD", (i * 7919) % kCount);
    for (int f = 1; f < kFields; ++f) t->setText("F" + std::to_string(f), value(i, f));
  }
  t->flush();
  t->createTag(TagDef{"ORDTAG", "ORD", "", false});
  t->selectTag(t->tag("ORDTAG"));
  int step = 0;
  for (bool on = t->top(); on; on = t->skip(), ++step) {
    const int row = static_cast<int>(t->recNo()) - 1;
    ASSERT_EQ(t->getText("F5"), value(row, 5));
    ASSERT_EQ(t->getText("F90"), value(row, 90));
    if (step >= 150) {
      ASSERT_EQ(t->getText("F70"), value(row, 70)) << "record " << row + 1;
    }
  }
  EXPECT_EQ(step, kCount);
}

// A table large enough to be read whole while the walk reads the tag (about
// 10 MB of records with short values in long fields): every record comes once,
// in key order, with its own values; and so it does when the tag holds only a
// fourteenth of the records, when the header counts fewer records than the tag
// holds, and when a record is written partway.
TEST(ReadAheadTest, ALargeTableReadWholeShowsEachRecordOfTheTagOnceInOrder) {
  test::TempDir dir;
  constexpr int kCount = 14000;
  const auto ord = [](int record) { return (record - 1) * 7919 % kCount; };
  const auto name = [](int record) { return "name" + std::to_string(record); };
  const auto note = [](int record) { return record % 50 == 0 ? std::string(200, static_cast<char>('a' + record % 26)) : ""; };
  const auto flag = [](int record) { return record % 3 == 0; };
  // Sizes of more digits than a double holds exactly are read another way.
  const auto size = [](int record) { return std::to_string(record) + (record % 7 == 0 ? "123456789012.25" : ".75"); };
  TableFixture f({{"NAME", 'C', 240}, {"ORD", 'N', 8}, {"NOTE", 'C', 250}, {"FLAG", 'L', 1}, {"PAD", 'C', 250}, {"SIZE", 'N', 20, 2}});
  for (int r = 1; r <= kCount; ++r) f.row({name(r), std::to_string(ord(r)), note(r), flag(r) ? "T" : "F", "", size(r)});
  const std::string path = dir.file("large.dbf");
  auto t = f.tag("ORDTAG", "ORD").tag("FEWTAG", "ORD", "ORD < 1000").write(path);

  // The records a walk shows, each checked against its own values.
  const auto walk = [&](const char* tag) {
    t->selectTag(t->tag(tag));
    std::vector<int> keys;
    for (bool on = t->top(); on; on = t->skip()) {
      const int r = static_cast<int>(t->recNo());
      EXPECT_EQ(t->getText("NAME"), name(r));
      EXPECT_EQ(t->getInteger("ORD"), ord(r));
      EXPECT_EQ(t->getNumber("SIZE"), std::strtod(size(r).c_str(), nullptr)) << "record " << r;
      EXPECT_EQ(t->getText("NOTE"), note(r)) << "record " << r;
      EXPECT_EQ(t->getLogical("FLAG"), flag(r)) << "record " << r;  // read from the record put together
      keys.push_back(ord(r));
      if (::testing::Test::HasFailure()) break;
    }
    return keys;
  };
  const auto upTo = [](int most, int step = 1) {
    std::vector<int> keys;
    for (int k = 0; k < most; k += step) keys.push_back(k);
    return keys;
  };
  EXPECT_EQ(walk("ORDTAG"), upTo(kCount));
  EXPECT_EQ(walk("FEWTAG"), upTo(1000));

  // Records the header does not count name nothing.
  std::vector<int> recordOf(kCount);
  for (int r = 1; r <= kCount; ++r) recordOf[static_cast<size_t>(ord(r))] = r;
  const auto walkOf = [&](int records) {
    std::vector<int> expected;
    for (int k = 0; k < kCount; ++k)
      if (recordOf[static_cast<size_t>(k)] <= records) expected.push_back(k);
    return expected;
  };
  t.reset();
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const uint32_t counted = 12000;
    const char bytes[4] = {static_cast<char>(counted & 0xff), static_cast<char>(counted >> 8 & 0xff), 0, 0};
    file.seekp(4);
    file.write(bytes, 4);
  }
  t = Table::open(path);
  EXPECT_EQ(walk("ORDTAG"), walkOf(12000));

  // A number written partway through the round shows, and the walk goes on after
  // that record with the others' own.
  t->selectTag(t->tag("ORDTAG"));
  std::vector<int> keys;
  for (bool on = t->top(); on; on = t->skip()) {
    const int r = static_cast<int>(t->recNo());
    if (keys.size() == 5000) {
      t->setNumber("SIZE", 1.5);
      EXPECT_EQ(t->getNumber("SIZE"), 1.5);
    } else {
      EXPECT_EQ(t->getNumber("SIZE"), std::strtod(size(r).c_str(), nullptr)) << "record " << r;
    }
    keys.push_back(ord(r));
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(keys, walkOf(12000));
}

}  // namespace
}  // namespace xb

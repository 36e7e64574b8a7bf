// The production index: tag order with filters, keys kept up to date by appends,
// changes and blanking, trees of several levels, and writers in two opens.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/IndexKey.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/XBaseError.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

std::vector<FieldDef> activeDocFields() {
  return {{"DOCNAME", 'C', 240}, {"WORKFLOW", 'C', 240}, {"MACHINE", 'C', 17}, {"SUBMITTED", 'N', 19, 8}};
}

TableFixture activeDoc() {
  return TableFixture(activeDocFields())
      .row({"OC3", "WF", "PC1", "45003.5"})
      .row({"OC1", "WF", "PC1", "45001.25"})
      .row({"OC0", "WF", "PC2", "0"})
      .row({"OC2", "WF", "PC1", "45002"})
      .blankRow()
      .tag("SUBMITTAG", "SUBMITTED", "SUBMITTED > 0")
      .tag("DOCTAG", "DOCNAME")
      .tag("BLANK", "MACHINE", "MACHINE = '       '");
}

std::vector<uint32_t> walk(Table& t) {
  std::vector<uint32_t> out;
  for (bool on = t.top(); on; on = t.skip()) out.push_back(t.recNo());
  return out;
}

std::vector<uint32_t> recNos(const std::vector<KeyEntry>& keys) {
  std::vector<uint32_t> out;
  for (const KeyEntry& k : keys) out.push_back(k.recNo);
  return out;
}

// Every tag holds exactly the keys its expressions give for the records now.
void expectConsistent(Table& t) {
  t.selectTag(TagRef{});
  for (const std::string& name : t.tagNames()) {
    const TagRef ref = t.tag(name);
    const TagDef& def = t.tagDef(ref);
    const Expression key = t.compile(def.key);
    std::optional<Expression> filter;
    if (!def.filter.empty()) filter = t.compile(def.filter);
    const std::vector<KeyEntry> stored = t.tagKeys(ref);
    const size_t keyLength = stored.empty() ? 0 : stored.front().key.size();
    std::vector<KeyEntry> expected;
    for (bool on = t.top(); on; on = t.skip())
      if (!filter || t.evaluate(*filter).logical)
        expected.push_back({indexKey(t.evaluate(key), keyLength), t.recNo()});
    std::sort(expected.begin(), expected.end(), keyLess);
    EXPECT_EQ(recNos(stored), recNos(expected)) << "tag " << name;
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end(), keyLess)) << "tag " << name;
  }
}

class TableIndexTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(TableIndexTest, TagOrderHonoursTheFilterAndRecordOrderDoesNot) {
  auto t = activeDoc().write(dir_.file("ActiveDoc.DBF"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  t->selectTag(t->tag("submittag"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 4, 1}));  // SUBMITTED 0 and the blank row are absent
  t->selectTag(t->tag("DOCTAG"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5, 3, 2, 4, 1}));  // blanks sort first
  t->selectTag(t->tag("BLANK"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5}));
  // go() then skip() continues in tag order.
  t->selectTag(t->tag("SUBMITTAG"));
  ASSERT_TRUE(t->go(4));
  ASSERT_TRUE(t->skip());
  EXPECT_EQ(t->recNo(), 1u);
  EXPECT_FALSE(t->skip());
  // A missing tag binds as none and means record order.
  EXPECT_FALSE(t->tag("NOSUCHTAG"));
  t->selectTag(t->tag("NOSUCHTAG"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(TableIndexTest, BlankedRowLeavesFilteredTagAndEntersBlankTag) {
  activeDoc().write(dir_.file("ActiveDoc.DBF"));
  {
    auto t = Table::open(dir_.file("ActiveDoc.DBF"));
    ASSERT_TRUE(t->go(4));
    ASSERT_TRUE(t->lockRecord(4));
    t->blank();
    t->flush();
    t->unlock();
  }
  auto t = Table::open(dir_.file("ActiveDoc.DBF"));
  EXPECT_EQ(recNos(t->tagKeys(t->tag("SUBMITTAG"))), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(recNos(t->tagKeys(t->tag("BLANK"))), (std::vector<uint32_t>{4, 5}));
  EXPECT_EQ(recNos(t->tagKeys(t->tag("DOCTAG"))), (std::vector<uint32_t>{4, 5, 3, 2, 1}));
  expectConsistent(*t);
}

TEST_F(TableIndexTest, AppendsAndChangesMoveKeys) {
  auto t = activeDoc().write(dir_.file("ActiveDoc.DBF"));
  t->append();
  t->setText("DOCNAME", "OC9");
  t->setText("MACHINE", "PC3");
  t->setNumber("SUBMITTED", 45000);
  t->flush();
  EXPECT_EQ(t->recNo(), 6u);
  ASSERT_TRUE(t->go(1));
  t->setNumber("SUBMITTED", 1);  // moves to the front of SUBMITTAG
  t->flush();
  ASSERT_TRUE(t->go(2));
  t->setText("WORKFLOW", "other");  // no key changes
  t->flush();
  t->selectTag(t->tag("SUBMITTAG"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 6, 2, 4}));
  expectConsistent(*t);
}

TEST_F(TableIndexTest, WritersInTwoOpensKeepEachOthersKeys) {
  activeDoc().write(dir_.file("ActiveDoc.DBF"));
  auto a = Table::open(dir_.file("ActiveDoc.DBF"));
  auto b = Table::open(dir_.file("ActiveDoc.DBF"));
  a->append();
  a->setText("DOCNAME", "A");
  a->flush();
  b->append();
  b->setText("DOCNAME", "B");
  b->flush();
  EXPECT_EQ(a->recNo(), 6u);
  EXPECT_EQ(b->recNo(), 7u);
  ASSERT_TRUE(a->go(2));
  a->blank();
  a->flush();
  expectConsistent(*b);
  b->selectTag(b->tag("DOCTAG"));
  ASSERT_TRUE(b->top());
  std::vector<std::string> names;
  for (bool on = true; on; on = b->skip()) names.push_back(b->getText("DOCNAME"));
  EXPECT_EQ(names, (std::vector<std::string>{"", "", "A", "B", "OC0", "OC2", "OC3"}));
}

TEST_F(TableIndexTest, ManyRowsMakeInteriorLevels) {
  TableFixture f(activeDocFields());
  // Wide keys put two keys in an interior node, so 2,000 rows need several levels.
  for (int i = 0; i < 2000; ++i) {
    const int v = (i * 7919) % 2000;
    f.row({"DOC" + std::to_string(v) + std::string(v % 50, 'x'), "WF", "PC", std::to_string(v - 1000) + ".5"});
  }
  f.tag("DOCTAG", "DOCNAME").tag("SUBMITTAG", "SUBMITTED", "SUBMITTED > 0").tag("NEG", "-SUBMITTED");
  auto t = f.write(dir_.file("big.dbf"));
  expectConsistent(*t);
  t->selectTag(t->tag("SUBMITTAG"));
  double last = 0;
  size_t n = 0;
  for (bool on = t->top(); on; on = t->skip(), ++n) {
    EXPECT_GT(t->getNumber("SUBMITTED"), last);
    last = t->getNumber("SUBMITTED");
  }
  EXPECT_EQ(n, 1000u);
  // Numbers below zero order before those above it.
  t->selectTag(t->tag("NEG"));
  ASSERT_TRUE(t->top());
  EXPECT_DOUBLE_EQ(t->getNumber("SUBMITTED"), 999.5);
  ASSERT_TRUE(t->go(1500));
  t->blank();
  t->flush();
  expectConsistent(*t);
}

TEST_F(TableIndexTest, WritesThatSplitSeveralTagsAtOnce) {
  // Two tags with the same keys split together: each needs new pages of its own
  // in the same write. Freshly built leaves are full, so the first writes split.
  TableFixture f(activeDocFields());
  for (int i = 0; i < 400; ++i) f.row({"DOC" + std::to_string(i * 37 % 400), "WF", "PC", "1"});
  f.tag("DOCTAG", "DOCNAME").tag("UPPERTAG", "UPPER(DOCNAME)");
  auto t = f.write(dir_.file("split.dbf"));
  for (uint32_t n = 1; n <= 40; ++n) {
    ASSERT_TRUE(t->go(n * 9));
    t->setText("DOCNAME", "DOC" + std::to_string(n * 53 % 400) + "X");
    t->flush();
  }
  t->append();
  t->setText("DOCNAME", "DOC1X");
  t->flush();
  expectConsistent(*t);
}

TEST_F(TableIndexTest, KeysOfDatesLogicalsAndExpressions) {
  auto t = TableFixture({{"NAME", 'C', 6}, {"DAY", 'D', 8}, {"OK", 'L', 1}})
               .row({"beta", "20240301", "T"})
               .row({"Alpha", "19991231", "F"})
               .row({"gamma", "", "T"})
               .tag("DAY", "DAY")
               .tag("OK", "OK")
               .tag("UNAME", "UPPER(NAME)")
               .tag("MIXED", "DTOS(DAY) + NAME")
               .write(dir_.file("t.dbf"));
  t->selectTag(t->tag("DAY"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 2, 1}));
  t->selectTag(t->tag("OK"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 1, 3}));
  t->selectTag(t->tag("UNAME"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 1, 3}));
  t->selectTag(t->tag("MIXED"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 2, 1}));
  expectConsistent(*t);
}

TEST_F(TableIndexTest, UniqueTagKeepsFirstRecordOfEachKey) {
  auto t = TableFixture({{"NAME", 'C', 4}}).row({"a"}).row({"b"}).row({"a"}).write(dir_.file("u.dbf"));
  t->createTag(TagDef{"UNAME", "NAME", "", true});
  EXPECT_EQ(recNos(t->tagKeys(t->tag("UNAME"))), (std::vector<uint32_t>{1, 2}));
  ASSERT_TRUE(t->go(1));
  t->setText("NAME", "c");
  t->flush();
  EXPECT_EQ(recNos(t->tagKeys(t->tag("UNAME"))), (std::vector<uint32_t>{3, 2, 1}));
  // The record that stands for "b" moves: no other record has "b", so the key
  // goes; then record 3 moves to "b" and record 1 comes back to "a"... each change
  // keeps the lowest record of every key, as a rebuild would.
  const struct {
    uint32_t record;
    const char* name;
    std::vector<uint32_t> expected;  // the tag's records in key order
  } steps[] = {
      {2, "d", {3, 1, 2}},     // a:3 c:1 d:2
      {3, "d", {1, 2}},        // c:1 d:2 (record 3 is higher than 2)
      {2, "a", {2, 1, 3}},     // a:2 c:1 d:3 (3 takes "d" over from 2)
      {1, "a", {1, 3}},        // a:1 d:3 ("c" leaves with its only record)
      {1, "e", {2, 3, 1}},     // a:2 d:3 e:1
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(t->go(s.record));
    t->setText("NAME", s.name);
    t->flush();
    EXPECT_EQ(recNos(t->tagKeys(t->tag("UNAME"))), s.expected);
  }
}

// A descending tag is created with its flag, walks from the highest key down,
// and stays so through appends, changes and a reopen.
TEST_F(TableIndexTest, DescendingTagIsCreatedAndWalkedDownwards) {
  auto t = TableFixture({{"NAME", 'C', 4}}).row({"b"}).row({"d"}).row({"a"}).write(dir_.file("d.dbf"));
  t->createTag(TagDef{"DOWN", "NAME", "", false, false, true});
  t->selectTag(t->tag("DOWN"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 1, 3}));
  t->append();
  t->setText("NAME", "c");
  t->flush();
  ASSERT_TRUE(t->go(3));
  t->setText("NAME", "e");
  t->flush();
  t->close();
  t = Table::open(dir_.file("d.dbf"));
  EXPECT_TRUE(t->tagDef(t->tag("DOWN")).descending);
  t->selectTag(t->tag("DOWN"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3, 2, 4, 1}));
}

TEST_F(TableIndexTest, WriteWhoseKeyFailsChangesNeitherFile) {
  auto t = TableFixture({{"NAME", 'C', 4}, {"N", 'N', 3}})
               .row({"a", "5"})
               .tag("RATIO", "NAME", "10 / N > 1")
               .write(dir_.file("t.dbf"));
  ASSERT_TRUE(t->go(1));
  t->setNumber("N", 0);  // the filter now divides by zero
  EXPECT_THROW(t->flush(), rt::Error);
  auto other = Table::open(dir_.file("t.dbf"));
  ASSERT_TRUE(other->go(1));
  EXPECT_EQ(other->getInteger("N"), 5);
  EXPECT_EQ(recNos(other->tagKeys(other->tag("RATIO"))), (std::vector<uint32_t>{1}));
}

// Calls `change` with the index file and each tag the directory lists.
template <typename Change>
void forEachTag(const std::string& cdxPath, Change&& change) {
  File f = File::openShared(cdxPath);
  const PageSource src = [&](uint64_t at, size_t n) { return f.readAt(at, n); };
  for (const TagInfo& info : readDirectory(src, f.size())) change(f, info);
}

// Replaces the key expression of one tag in the index file, as another engine
// with functions of its own would have written it.
void rewriteKey(const std::string& cdxPath, const std::string& tagName, const std::string& keyExpr) {
  forEachTag(cdxPath, [&](File& f, const TagInfo& info) {
    if (info.name != tagName) return;
    TagHeader h = info.header;
    h.keyExpr = keyExpr;
    f.writeAt(info.offset, buildTagHeader(h));
  });
}

std::string fileBytes(const std::string& path) {
  File f = File::openShared(path);
  return f.readAt(0, f.size());
}

TEST_F(TableIndexTest, TagThatCannotBeEvaluatedIsListedAndRefusesWalksAndWrites) {
  activeDoc().write(dir_.file("ActiveDoc.DBF"))->close();
  rewriteKey(dir_.file("ActiveDoc.CDX"), "DOCTAG", "XYZZY(DOCNAME)");
  const std::string dbfBefore = fileBytes(dir_.file("ActiveDoc.DBF"));
  const std::string cdxBefore = fileBytes(dir_.file("ActiveDoc.CDX"));

  auto t = Table::open(dir_.file("ActiveDoc.DBF"));
  const std::vector<UnusableTag> unusable = t->unusableTags();
  ASSERT_EQ(unusable.size(), 1u);
  EXPECT_EQ(unusable[0].name, "DOCTAG");
  EXPECT_NE(unusable[0].reason.find("XYZZY"), std::string::npos) << unusable[0].reason;
  EXPECT_EQ(t->tagNames(), (std::vector<std::string>{"BLANK", "DOCTAG", "SUBMITTAG"}));
  // Rows read and the other tags walk.
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  t->selectTag(t->tag("SUBMITTAG"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 4, 1}));
  t->selectTag({});

  auto expectUnusable = [](auto&& action, const char* what) {
    try {
      action();
      ADD_FAILURE() << what;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), err::Base + 12) << what;
      EXPECT_NE(e.description().find("DOCTAG"), std::string::npos) << what << ": " << e.description();
    }
  };
  expectUnusable([&] { t->selectTag(t->tag("DOCTAG")); }, "select");
  expectUnusable([&] { t->tagKeys(t->tag("DOCTAG")); }, "keys");
  ASSERT_TRUE(t->go(1));
  expectUnusable([&] { t->setText("MACHINE", "PC9"); }, "change");
  expectUnusable([&] { t->setDeleted(true); }, "delete");
  expectUnusable([&] { t->append(); }, "append");
  t->close();
  EXPECT_EQ(fileBytes(dir_.file("ActiveDoc.DBF")), dbfBefore);
  EXPECT_EQ(fileBytes(dir_.file("ActiveDoc.CDX")), cdxBefore);
}

// Key expressions as FoxPro stores them, with the table's alias before a field: the
// table's own name (in any letter case) is the table; another alias makes the tag
// unusable, named in the reason.
TEST_F(TableIndexTest, AliasPrefixOfTheTableItselfKeepsTheTagUsable) {
  const struct {
    const char* key;
    const char* refused;  // the alias named in the reason; null: usable
  } cases[] = {
      {"ACTIVEDOC.DOCNAME", nullptr},
      {"activedoc->docname", nullptr},
      {"UPPER(ActiveDoc.DocName)", nullptr},
      {"HISTORY.DOCNAME", "HISTORY"},
      {"M.DOCNAME", "M.DOCNAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    activeDoc().write(dir_.file("ActiveDoc.DBF"))->close();
    rewriteKey(dir_.file("ActiveDoc.CDX"), "DOCTAG", c.key);
    auto t = Table::open(dir_.file("ActiveDoc.DBF"));
    const std::vector<UnusableTag> unusable = t->unusableTags();
    if (!c.refused) {
      EXPECT_TRUE(unusable.empty()) << unusable[0].reason;
      t->selectTag(t->tag("DOCTAG"));
      EXPECT_EQ(walk(*t), (std::vector<uint32_t>{5, 3, 2, 4, 1}));
      ASSERT_TRUE(t->go(3));
      t->setText("DOCNAME", "OC9");  // kept up to date through the aliased key
      t->flush();
      expectConsistent(*t);
    } else {
      ASSERT_EQ(unusable.size(), 1u);
      EXPECT_EQ(unusable[0].name, "DOCTAG");
      EXPECT_NE(unusable[0].reason.find(c.refused), std::string::npos) << unusable[0].reason;
    }
  }
}

// A tag built under a collating sequence other than the machine's holds weights in
// its character keys: it is listed as unusable, naming the sequence, and the table
// is not written; a numeric tag under it keeps binary keys and stays usable.
TEST_F(TableIndexTest, TagOfAnotherCollatingSequenceIsUnusable) {
  activeDoc().write(dir_.file("ActiveDoc.DBF"))->close();
  forEachTag(dir_.file("ActiveDoc.CDX"), [](File& f, const TagInfo& info) {
    if (info.name != "BLANK") f.writeAt(info.offset + 470, std::string("GENERAL\0", 8));
  });
  const std::string cdxBefore = fileBytes(dir_.file("ActiveDoc.CDX"));
  auto t = Table::open(dir_.file("ActiveDoc.DBF"));
  const std::vector<UnusableTag> unusable = t->unusableTags();
  ASSERT_EQ(unusable.size(), 1u);
  EXPECT_EQ(unusable[0].name, "DOCTAG");
  EXPECT_NE(unusable[0].reason.find("GENERAL"), std::string::npos) << unusable[0].reason;
  EXPECT_THROW(t->selectTag(t->tag("DOCTAG")), rt::Error);
  t->selectTag(t->tag("SUBMITTAG"));
  EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 4, 1}));
  ASSERT_TRUE(t->go(1));
  EXPECT_THROW(t->setText("DOCNAME", "OC9"), rt::Error);
  t->close();
  EXPECT_EQ(fileBytes(dir_.file("ActiveDoc.CDX")), cdxBefore);
}

TEST_F(TableIndexTest, InvalidTagDefinitions) {
  auto t = TableFixture({{"NAME", 'C', 4}}).row({"a"}).write(dir_.file("t.dbf"));
  const struct {
    TagDef def;
    int32_t error;
  } cases[] = {
      {{"TOOLONGNAME1", "NAME", ""}, err::BadDefinition},
      {{"1ST", "NAME", ""}, err::BadDefinition},
      {{"T", "NOFIELD", ""}, err::BadExpression},
      {{"T", "NAME", "NAME"}, err::BadExpression},      // a filter that is not a condition
      {{"T", "TRIM(NAME)", ""}, err::BadDefinition},   // empty on a blank record
  };
  for (const auto& c : cases) {
    try {
      t->createTag(c.def);
      ADD_FAILURE() << c.def.name << " " << c.def.key;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), c.error) << c.def.name << " " << c.def.key;
    }
  }
}

// Each open keeps the index blocks its last write left for its next one: the
// writes of another open in between (splits, new pages, a new root) are seen, so
// neither loses the other's keys.
TEST_F(TableIndexTest, WritesOfTwoOpensTakenInTurnKeepEveryKey) {
  activeDoc().write(dir_.file("ActiveDoc.DBF"));
  auto a = Table::open(dir_.file("ActiveDoc.DBF"));
  auto b = Table::open(dir_.file("ActiveDoc.DBF"));
  for (int i = 0; i < 300; ++i) {
    Table& t = (i / 3) % 2 == 0 ? *a : *b;  // three writes of one, then three of the other
    if (i % 5 == 4) {
      ASSERT_TRUE(t.go(static_cast<uint32_t>(1 + i % 7)));
    } else {
      t.append();
    }
    t.setText("DOCNAME", "DOC" + std::to_string(i * 7919 % 1000) + std::string(static_cast<size_t>(i % 60), 'x'));
    t.flush();
  }
  expectConsistent(*a);
  expectConsistent(*b);
}

// Two processes writing the same table at once, each keeping its index blocks
// between its own writes, never write over each other's keys.
TEST_F(TableIndexTest, WritersInTwoProcessesAtOnceKeepEveryKey) {
  activeDoc().write(dir_.file("ActiveDoc.DBF"));
  auto writeMany = [&](int from) {
    auto t = Table::open(dir_.file("ActiveDoc.DBF"));
    for (int i = from; i < from + 400; ++i) {
      if (i % 4 == 3) {
        ASSERT_TRUE(t->go(static_cast<uint32_t>(1 + i % 5)));
      } else {
        t->append();
      }
      t->setText("DOCNAME", "DOC" + std::to_string(i * 7919 % 1000) + std::string(static_cast<size_t>(i % 60), 'x'));
      t->flush();
    }
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writeMany(1000);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  writeMany(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto t = Table::open(dir_.file("ActiveDoc.DBF"));
  EXPECT_EQ(t->recCount(), 5u + 2 * 300);
  expectConsistent(*t);
}

// A writer of another engine that leaves the tags' headers as they were is still
// seen: the index file is no longer the one this open's last write left.
TEST_F(TableIndexTest, AWriterThatLeavesTheTagHeadersAsTheyWereIsSeen) {
  activeDoc().write(dir_.file("ActiveDoc.DBF"));
  auto a = Table::open(dir_.file("ActiveDoc.DBF"));
  a->append();
  a->setText("DOCNAME", "A");
  a->flush();
  std::vector<std::pair<uint32_t, std::string>> counters;
  forEachTag(dir_.file("ActiveDoc.CDX"),
             [&](File& f, const TagInfo& info) { counters.emplace_back(info.offset, f.readAt(info.offset + 8, 4)); });
  auto b = Table::open(dir_.file("ActiveDoc.DBF"));
  b->append();
  b->setText("DOCNAME", "B");
  b->flush();
  b->close();
  File cdx = File::openShared(dir_.file("ActiveDoc.CDX"));
  for (const auto& [offset, counter] : counters) cdx.writeAt(offset + 8, counter);
  // Its writes move the file's times, a clock tick on at least.
  struct stat st {};
  ASSERT_EQ(::fstat(cdx.fd(), &st), 0);
  const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::futimens(cdx.fd(), times), 0);
  ASSERT_TRUE(a->go(1));
  a->setText("DOCNAME", "OC9");
  a->flush();
  expectConsistent(*a);
}

void rewriteFree(const std::string& cdxPath, uint32_t freeList) {
  forEachTag(cdxPath, [&](File& f, const TagInfo& info) {
    TagHeader h = info.header;
    h.freeList = freeList;
    f.writeAt(info.offset, buildTagHeader(h));
  });
}

// A damaged free pointer in a tag header (misaligned, past the end, into the file
// header, or at a page in use as a loop reaches) ends the write that needs a new
// page with BadIndex: no live node is overwritten, no endless walk.
TEST_F(TableIndexTest, DamagedFreeListIsRefusedWhenAPageIsNeeded) {
  auto t = TableFixture({{"NAME", 'C', 40}}).row({"a"}).tag("NAME", "NAME").write(dir_.file("t.dbf"));
  t->close();
  const std::string cdxPath = dir_.file("t.cdx");
  uint32_t root = 0;
  {
    File f = File::openShared(cdxPath);
    const PageSource src = [&](uint64_t at, size_t n) { return f.readAt(at, n); };
    for (const TagInfo& info : readDirectory(src, f.size()))
      if (info.name == "NAME") root = info.header.root;
  }
  ASSERT_NE(root, 0u);
  for (const uint32_t freeList : {root, root + 3, uint32_t{512}, uint32_t{0x7FFFFE00}}) {
    SCOPED_TRACE(freeList);
    rewriteFree(cdxPath, freeList);
    t = Table::open(dir_.file("t.dbf"));
    int32_t number = 0;
    try {
      for (int i = 0; i < 60; ++i) {  // enough keys of 40 bytes to split the root leaf
        t->append();
        t->setText("NAME", std::to_string(100 + i) + std::string(30, 'x'));
        t->flush();
      }
    } catch (const rt::Error& e) {
      number = e.number();
    }
    EXPECT_EQ(number, err::Base + 2);
    t.reset();  // the refused append stays pending; closing would only raise again
    // The keys written before the refused page are all still in the tag.
    t = Table::open(dir_.file("t.dbf"));
    std::vector<uint32_t> held = recNos(t->tagKeys(t->tag("NAME")));
    std::sort(held.begin(), held.end());
    for (uint32_t n = 1; n + 1 < t->recCount(); ++n) EXPECT_TRUE(std::binary_search(held.begin(), held.end(), n)) << n;
    t->close();
    t = Table::open(dir_.file("t.dbf"));
    t->createTag(TagDef{"NAME", "NAME", ""});  // the refused record's key joins the tag afresh
    t->close();
  }
}


// A record with two tags and a memo, written over a table whose tags have interior
// levels: the write has many steps (the mark, memo blocks and header, the record,
// pages of both tags, their headers, the table header).
std::unique_ptr<Table> twoTagsAndMemo(const std::string& path) {
  TableFixture f({{"NAME", 'C', 120}, {"CODE", 'C', 6}, {"NOTES", 'M', 10}});
  for (int i = 0; i < 40; ++i)
    f.row({"name " + std::to_string(i * 37 % 40) + std::string(100, 'x'), "c" + std::to_string(i % 7), "memo " + std::to_string(i)});
  return f.tag("NAME", "NAME").tag("CODE", "CODE").write(path);
}

void writeNewValues(Table& t, bool append) {
  if (append) t.append();
  else ASSERT_TRUE(t.go(5));
  t.setText("NAME", "a new name");
  t.setText("CODE", "zz");
  t.setText("NOTES", std::string(700, 'm'));  // blocks of its own
  t.flush();
}

// A write refused at any one of its steps (a full disk) leaves the table, its memo
// file and its index byte for byte as they were, raises the error, and drops the
// change: nothing is written later by a flush or the table's end.
TEST_F(TableIndexTest, WriteRefusedAtAnyStepLeavesAllThreeFilesAsTheyWere) {
  for (const bool append : {true, false}) {
    int steps = 0;
    for (;; ++steps) {
      SCOPED_TRACE((append ? "append, failing write " : "change, failing write ") + std::to_string(steps));
      auto t = twoTagsAndMemo(dir_.file("t.dbf"));
      const std::string dbf = fileBytes(dir_.file("t.dbf")), cdx = fileBytes(dir_.file("t.cdx")),
                        fpt = fileBytes(dir_.file("t.fpt"));
      failWriteAfter(steps);
      bool refused = false;
      try {
        writeNewValues(*t, append);
      } catch (const rt::Error& e) {
        refused = true;
        EXPECT_EQ(e.number(), 61);
      }
      failWriteAfter(-1);
      if (!refused) {
        expectConsistent(*t);
        break;
      }
      t->flush();
      t.reset();
      EXPECT_EQ(fileBytes(dir_.file("t.dbf")), dbf);
      EXPECT_EQ(fileBytes(dir_.file("t.cdx")), cdx);
      EXPECT_EQ(fileBytes(dir_.file("t.fpt")), fpt);
    }
    EXPECT_GE(steps, 7);  // the mark, memo, memo header, record, two tags, table header
  }
}

// A process that ends between any two writes of a record leaves a table whose next
// open builds the index again from the records: every tag then holds exactly the
// keys of the records as they are (the record old or new, never keys of the other).
TEST_F(TableIndexTest, WriteEndedBetweenAnyTwoStepsIsRepairedByTheNextOpen) {
  for (const bool append : {true, false}) {
    for (int steps = 0;; ++steps) {
      SCOPED_TRACE((append ? "append, ended before write " : "change, ended before write ") + std::to_string(steps));
      twoTagsAndMemo(dir_.file("t.dbf"))->close();
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        auto t = Table::open(dir_.file("t.dbf"));
        failWriteAfter(steps, true);
        writeNewValues(*t, append);
        ::_exit(3);  // the write finished: no step left to end at
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 3) break;
      ASSERT_EQ(WEXITSTATUS(status), 0);
      auto t = Table::open(dir_.file("t.dbf"));
      expectConsistent(*t);
      EXPECT_EQ(t->recCount(), 40u);  // an append counts only with its last write
      // And it takes writes again.
      writeNewValues(*t, true);
      expectConsistent(*t);
    }
  }
}

}  // namespace
}  // namespace xb

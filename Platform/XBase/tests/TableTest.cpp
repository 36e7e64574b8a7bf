// Tables: create, append, read and write fields, blank, record order, the header
// versions, Windows-1252 text and memo fields, failures of open.
#include "Platform/XBase/Table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <tuple>

#include <unistd.h>

#include "Platform/Runtime/tests/RaisedError.h"
#include "Platform/System/Faults.h"
#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/XBaseError.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<FieldDef> logFields() {
  return {{"DOCNAME", 'C', 240}, {"STATUS", 'N', 5}, {"SUBMITTED", 'N', 19, 8},
          {"DONE", 'L', 1},      {"DAY", 'D', 8},    {"NOTES", 'M', 10}};
}

class TableTest : public ::testing::TestWithParam<TableFormat> {
 protected:
  test::TempDir dir_;
};

TEST_P(TableTest, RoundTripsEveryFieldType) {
  {
    TableFixture f(logFields());
    f.format(GetParam())
        .row({"Bericht für Müller €", "252", "45000.25", "T", "20240315", "first memo\nline two"})
        .row({"OC42", "-7", "", "F", "", ""})
        .write(dir_.file("log.dbf"));
  }
  auto t = Table::open(dir_.file("log.dbf"));
  EXPECT_EQ(t->version(), GetParam() == TableFormat::VisualFoxPro ? 0x30 : 0xF5);
  ASSERT_EQ(t->recCount(), 2u);
  ASSERT_TRUE(t->go(1));
  EXPECT_EQ(t->getText("docname"), "Bericht für Müller €");
  EXPECT_EQ(t->getInteger("Status"), 252);
  EXPECT_DOUBLE_EQ(t->getNumber("SUBMITTED"), 45000.25);
  EXPECT_EQ(t->getText("SUBMITTED"), "45000.25000000");
  EXPECT_TRUE(t->getLogical("DONE"));
  EXPECT_EQ(t->getDate("DAY"), "20240315");
  EXPECT_EQ(t->getText("NOTES"), "first memo\nline two");
  ASSERT_TRUE(t->go(2));
  EXPECT_EQ(t->getInteger("STATUS"), -7);
  EXPECT_EQ(t->getNumber("SUBMITTED"), 0);  // blank number
  EXPECT_EQ(t->getText("SUBMITTED"), "");
  EXPECT_EQ(t->getDate("DAY"), "");
  EXPECT_EQ(t->getText("NOTES"), "");
  EXPECT_FALSE(t->go(3));
  EXPECT_FALSE(t->go(0));
}

TEST_P(TableTest, StoresTextAsWindows1252) {
  TableFixture({{"NAME", 'C', 10}}).format(GetParam()).row({"Grüße €"}).write(dir_.file("t.dbf"));
  const std::string bytes = fileBytes(dir_.file("t.dbf"));
  EXPECT_NE(bytes.find("Gr\xFC\xDF" "e \x80"), std::string::npos);
  auto t = Table::open(dir_.file("t.dbf"));
  ASSERT_TRUE(t->top());
  EXPECT_EQ(t->getText("NAME"), "Grüße €");
}

TEST_P(TableTest, MemoRewriteKeepsOtherMemos) {
  auto t = TableFixture({{"ID", 'N', 3}, {"NOTES", 'M', 10}})
               .format(GetParam())
               .row({"1", std::string(300, 'a')})
               .row({"2", "short"})
               .write(dir_.file("m.dbf"));
  ASSERT_TRUE(t->go(1));
  t->setText("NOTES", "replaced");
  t->flush();
  ASSERT_TRUE(t->go(2));
  EXPECT_EQ(t->getText("NOTES"), "short");
  ASSERT_TRUE(t->go(1));
  EXPECT_EQ(t->getText("NOTES"), "replaced");
}

// A memo's text is what the memo file holds: blanks, NULs and line ends at its
// end are part of it (a text that ends in them reads back whole).
TEST_P(TableTest, MemoTextKeepsTrailingBlanksAndNuls) {
  const std::vector<std::string> texts = {std::string("two blanks  "), std::string("nul\0\0", 5),
                                          std::string("mixed \0 \0", 9), std::string("line\r\n"), std::string(" ")};
  {
    TableFixture f({{"NAME", 'C', 4}, {"NOTES", 'M', 10}});
    for (const std::string& text : texts) f.row({"x", text});
    f.format(GetParam()).write(dir_.file("m.dbf"));
  }
  auto t = Table::open(dir_.file("m.dbf"));
  size_t i = 0;
  for (bool on = t->top(); on; on = t->skip(), ++i) {
    ASSERT_LT(i, texts.size());
    EXPECT_EQ(t->getText("NOTES"), texts[i]) << "row " << i + 1;
    EXPECT_EQ(t->getValue("NOTES").asString(), texts[i]) << "row " << i + 1;
  }
  EXPECT_EQ(i, texts.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, TableTest, ::testing::Values(TableFormat::FoxPro2, TableFormat::VisualFoxPro));

// A table the engine creates with an autoincrement field and a blob field carries
// them as the original database marks them: header byte 0 0x31 (0x32 with a
// blob), descriptor flags 0x0C, the next value at byte 19 and the step at byte 23.
TEST(NumberedFieldTest, CreatedTablesNumberAppendsAndKeepTheDescriptor) {
  test::TempDir dir;
  CreateOptions vfp;
  vfp.format = TableFormat::VisualFoxPro;
  FieldDef seq{"SEQ", 'I', 4};
  seq.autoIncrement = true;
  seq.autoNext = 100;
  seq.autoStep = 10;
  for (const bool blob : {false, true}) {
    SCOPED_TRACE(blob ? "with a blob" : "without a blob");
    std::vector<FieldDef> fields = {{"NAME", 'C', 8}, seq};
    if (blob) fields.push_back({"DATA", 'W', 4});
    const std::string path = dir.file(blob ? "b.dbf" : "a.dbf");
    auto t = Table::create(path, fields, vfp);
    for (const char* name : {"one", "two"}) {
      t->append();
      t->setText("NAME", name);
      if (blob) t->setBytes("DATA", std::string("\0x\0 ", 4));
      t->flush();
    }
    ASSERT_TRUE(t->go(1));
    t->blank();  // the number stays
    t->close();
    const std::string bytes = fileBytes(path);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), blob ? 0x32 : 0x31);
    const size_t d = 32 + 32;  // SEQ's descriptor
    EXPECT_EQ(bytes.substr(d, 4), "SEQ" + std::string(1, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(bytes[d + 18]), 0x0C);
    EXPECT_EQ(le32(bytes.data() + d + 19), 120u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[d + 23]), 10);
    auto again = Table::open(path);
    ASSERT_TRUE(again->go(1));
    EXPECT_EQ(again->getText("NAME"), "");
    EXPECT_EQ(again->getValue("SEQ").asLong(), 100);
    ASSERT_TRUE(again->go(2));
    EXPECT_EQ(again->getValue("SEQ").asLong(), 110);
    if (blob) {
      EXPECT_EQ(again->getBytes("DATA"), std::string("\0x\0 ", 4));
    }
  }
  // Only I fields are numbered, and only Visual FoxPro tables hold them or blobs.
  FieldDef numberedText{"T", 'C', 4};
  numberedText.autoIncrement = true;
  for (const auto& [fields, format] :
       {std::pair{std::vector<FieldDef>{numberedText}, TableFormat::VisualFoxPro},
        std::pair{std::vector<FieldDef>{seq}, TableFormat::FoxPro2},
        std::pair{std::vector<FieldDef>{{"DATA", 'W', 4}}, TableFormat::FoxPro2}}) {
    CreateOptions options;
    options.format = format;
    EXPECT_EQ(static_cast<uint32_t>(rt::test::raisedError([&] { Table::create(dir.file("bad.dbf"), fields, options); })),
              0x80040E0Au);
  }
}

// A field whose type letter the engine does not know (here a C field relabelled
// 'X', as a later program might declare one) reads as its bytes' text and is never
// written: setting it is refused, and blanking the record keeps its bytes.
TEST(UnknownFieldTypeTest, IsReadButNeverWritten) {
  test::TempDir dir;
  const std::string path = dir.file("u.dbf");
  TableFixture({{"NAME", 'C', 6}, {"ODD", 'C', 4}}).row({"first", "ab\x01z"}).write(path);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(32 + 32 + 11);
    f.put('X');
  }
  const std::string before = fileBytes(path);
  auto t = Table::open(path);
  ASSERT_TRUE(t->go(1));
  EXPECT_EQ(t->getText("ODD"), "ab\x01z");
  for (const auto& write : std::vector<std::function<void()>>{[&] { t->setText("ODD", "new"); },
                                                               [&] { t->setNumber("ODD", 1); },
                                                               [&] { t->setBytes("ODD", "1234"); }}) {
    try {
      write();
      ADD_FAILURE() << "a field of unknown type was written";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040E08u));
    }
  }
  t->flush();
  EXPECT_EQ(fileBytes(path), before);
  t->blank();
  t->close();
  auto again = Table::open(path);
  ASSERT_TRUE(again->go(1));
  EXPECT_EQ(again->getText("NAME"), "");
  EXPECT_EQ(again->getText("ODD"), "ab\x01z");
}

class TableBasics : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(TableBasics, BlankKeepsTheRowAndWalksInRecordOrder) {
  auto t = TableFixture({{"NAME", 'C', 8}, {"N", 'N', 4}})
               .row({"one", "1"})
               .row({"two", "2"})
               .row({"three", "3"})
               .write(dir_.file("t.dbf"));
  ASSERT_TRUE(t->go(2));
  t->blank();
  t->flush();
  auto again = Table::open(dir_.file("t.dbf"));
  EXPECT_EQ(again->recCount(), 3u);
  std::vector<std::string> seen;
  for (bool on = again->top(); on; on = again->skip()) seen.push_back(again->getText("NAME") + "/" + again->getText("N"));
  EXPECT_EQ(seen, (std::vector<std::string>{"one/1", "/", "three/3"}));
  EXPECT_TRUE(again->eof());
}

TEST_F(TableBasics, SeesRowsAppendedByAnotherOpen) {
  auto writer = TableFixture({{"NAME", 'C', 8}}).row({"a"}).write(dir_.file("t.dbf"));
  auto reader = Table::open(dir_.file("t.dbf"));
  EXPECT_EQ(reader->recCount(), 1u);
  writer->append();
  writer->setText("NAME", "b");
  writer->flush();
  EXPECT_EQ(reader->recCount(), 2u);
  ASSERT_TRUE(reader->go(2));
  EXPECT_EQ(reader->getText("NAME"), "b");
  // The end-of-file byte follows the last record.
  const std::string bytes = fileBytes(dir_.file("t.dbf"));
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST_F(TableBasics, ValueErrors) {
  auto t = TableFixture({{"NAME", 'C', 4}, {"N", 'N', 5, 2}, {"D", 'D', 8}}).row({"x"}).write(dir_.file("t.dbf"));
  ASSERT_TRUE(t->top());
  t->setText("NAME", "toolong");
  EXPECT_EQ(t->getText("NAME"), "tool");  // text is cut to the width
  EXPECT_THROW(t->setNumber("N", 1000), rt::Error);
  t->setNumber("N", 99.994);
  EXPECT_EQ(t->getText("N"), "99.99");
  EXPECT_THROW(t->setDate("D", "20240231"), rt::Error);
  try {
    t->getText("NOPE");
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), err::NoSuchField);
  }
  for (int bad : {-1, 3}) {
    EXPECT_THROW(t->getLogical(bad), rt::Error);
    EXPECT_THROW(t->setText(bad, "x"), rt::Error);
  }
}

TEST_F(TableBasics, FullDiskRefusesTheWriteKeepsTheRowAndDropsTheChange) {
  auto t = TableFixture({{"NAME", 'C', 4}}).row({"a"}).tag("NAME", "NAME").write(dir_.file("t.dbf"));
  ASSERT_TRUE(t->top());
  t->setText("NAME", "b");
  {
    const sys::ScopedFault full(sys::Fault::DiskFull, dir_.path());
    try {
      t->flush();
      FAIL();
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), rt::err::DiskFull);
    }
  }
  auto other = Table::open(dir_.file("t.dbf"));
  ASSERT_TRUE(other->top());
  EXPECT_EQ(other->getText("NAME"), "a");
  // The refused change is gone: the record reads as stored and nothing is left to write.
  EXPECT_EQ(t->getText("NAME"), "a");
  t->flush();
  t.reset();
  ASSERT_TRUE(other->top());
  EXPECT_EQ(other->getText("NAME"), "a");
  EXPECT_EQ(other->recCount(), 1u);
}

TEST_F(TableBasics, OpenFailures) {
  try {
    Table::open(dir_.file("missing.dbf"));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::FileNotFound);
  }
  std::ofstream(dir_.file("junk.dbf")) << "this is not a table at all, not even close to one";
  try {
    Table::open(dir_.file("junk.dbf"));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), err::BadTable);
  }
}

TEST_F(TableBasics, CreateNeverWritesThroughALinkButReplacesAnOldTable) {
  const std::string outside = dir_.file("outside.txt");
  std::ofstream(outside) << "keep";
  struct Case {
    const char* name;
    std::string target;  // what the link points to
  };
  const Case cases[] = {{"dangling.dbf", dir_.file("created-outside.dbf")}, {"existing.dbf", outside}};
  for (const Case& c : cases) {
    ASSERT_EQ(::symlink(c.target.c_str(), dir_.file(c.name).c_str()), 0);
    try {
      Table::create(dir_.file(c.name), {{"NAME", 'C', 8}});
      ADD_FAILURE() << c.name << " was created through its link";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), 75) << c.name;
    }
  }
  EXPECT_FALSE(std::ifstream(dir_.file("created-outside.dbf")).good());
  EXPECT_EQ(fileBytes(outside), "keep");

  // The index is a file of its own: a link in its place is refused as well.
  auto t = Table::create(dir_.file("t.dbf"), {{"NAME", 'C', 8}});
  ASSERT_EQ(::symlink(dir_.file("index-outside.cdx").c_str(), dir_.file("t.cdx").c_str()), 0);
  EXPECT_THROW(t->createTag({"NAME", "NAME", "", false}), rt::Error);
  EXPECT_FALSE(std::ifstream(dir_.file("index-outside.cdx")).good());

  // A regular file of the name is an earlier table: it is replaced.
  TableFixture({{"OLD", 'N', 4}}).row({"1"}).write(dir_.file("again.dbf"));
  auto again = Table::create(dir_.file("again.dbf"), {{"NAME", 'C', 8}});
  EXPECT_EQ(again->recCount(), 0u);
}

TEST_F(TableBasics, FindsFilesWhoseNamesDifferInCase) {
  TableFixture({{"NAME", 'C', 4}}).row({"x"}).tag("NAME", "NAME").write(dir_.file("ACTIVEDOC.DBF"));
  auto t = Table::open(dir_.file("ActiveDoc.DBF"));
  EXPECT_TRUE(t->tag("name"));
  EXPECT_EQ(t->recCount(), 1u);
}

TEST_F(TableBasics, ReadsDBase3Tables) {
  // A dBase III table as another program writes it: header, two descriptors, one record.
  std::string b(32, '\0');
  b[0] = 0x03;
  putLe32(&b[4], 1);
  putLe16(&b[8], 32 + 2 * 32 + 1);
  putLe16(&b[10], 1 + 5 + 3);
  auto field = [](const char* name, char type, int len, int dec) {
    std::string d(32, '\0');
    d.replace(0, std::strlen(name), name);
    d[11] = type;
    d[16] = static_cast<char>(len);
    d[17] = static_cast<char>(dec);
    return d;
  };
  b += field("NAME", 'C', 5, 0) + field("QTY", 'N', 3, 0) + "\r" + " ab   12" + "\x1A";
  std::ofstream(dir_.file("d3.dbf"), std::ios::binary) << b;
  auto t = Table::open(dir_.file("d3.dbf"));
  ASSERT_TRUE(t->top());
  EXPECT_EQ(t->getText("NAME"), "ab");
  EXPECT_EQ(t->getInteger("QTY"), 12);
  EXPECT_TRUE(t->tagNames().empty());
}

TEST_F(TableBasics, ReadsVersion0x31AndDeletedRows) {
  TableFixture({{"NAME", 'C', 4}})
      .format(TableFormat::VisualFoxPro)
      .row({"a"})
      .deletedRow({"b"})
      .write(dir_.file("v.dbf"));
  {
    std::fstream f(dir_.file("v.dbf"), std::ios::in | std::ios::out | std::ios::binary);
    f.put('\x31');  // the autoincrement variant of the header
  }
  auto t = Table::open(dir_.file("v.dbf"));
  EXPECT_EQ(t->version(), 0x31);
  ASSERT_TRUE(t->go(2));
  EXPECT_TRUE(t->deleted());
  EXPECT_EQ(t->getText("NAME"), "b");
  t->setDeleted(false);
  t->flush();
  auto again = Table::open(dir_.file("v.dbf"));
  ASSERT_TRUE(again->go(2));
  EXPECT_FALSE(again->deleted());
}

// Varchar and varbinary fields keep a shorter value's length in their last byte
// and a bit in the hidden null flags, which the field list does not show.
TEST_F(TableBasics, VarcharAndVarbinaryFieldsKeepTheirLengths) {
  CreateOptions vfp;
  vfp.format = TableFormat::VisualFoxPro;
  std::vector<FieldDef> fields = {{"NOTE", 'V', 10}, {"RAW", 'Q', 6}, {"NAME", 'C', 4}};
  fields[0].nullable = true;
  auto t = Table::create(dir_.file("v.dbf"), fields, vfp);
  EXPECT_EQ(t->version(), 0x32);
  EXPECT_EQ(t->fields().size(), 3u);  // _NullFlags is hidden
  const struct {
    const char* note;
    std::string raw;
  } rows[] = {{"abc ", std::string("\0\x01", 2)}, {"0123456789", "ABCDEF"}, {"", ""}};
  for (const auto& r : rows) {
    t->append();
    t->setText("NOTE", r.note);
    t->setBytes("RAW", r.raw);
    t->flush();
  }
  EXPECT_THROW(t->setText("RAW", "text"), rt::Error);
  t->append();
  t->setNull("NOTE");
  t->flush();
  auto again = Table::open(dir_.file("v.dbf"));
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_TRUE(again->go(n));
    EXPECT_EQ(again->getValue("NOTE").asString(), rows[n - 1].note);  // blanks kept: the length is stored
    EXPECT_EQ(again->getBytes("RAW"), rows[n - 1].raw);
    EXPECT_FALSE(again->isNull("NOTE"));
  }
  ASSERT_TRUE(again->go(4));
  EXPECT_TRUE(again->isNull("NOTE"));
  EXPECT_TRUE(again->getValue("NOTE").isNull());
  EXPECT_TRUE(again->evaluate(again->compile("ISNULL(NOTE)")).logical);
}

// Memo fields: widths other than 4 or 10, block numbers that cannot be, and a
// memo whose record is refused.
class MemoTest : public TableBasics {
 protected:
  // A FoxPro 2 table with NAME C(4) and NOTES M(3), as another program may declare it,
  // its memo file's next free block at `nextFree`.
  std::string narrowMemoTable(uint32_t nextFree) {
    std::string b(32, '\0');
    b[0] = static_cast<char>(0xF5);
    putLe16(&b[8], 32 + 2 * 32 + 1);
    putLe16(&b[10], 1 + 4 + 3);
    for (const auto& [name, type, len] : {std::tuple{"NAME", 'C', 4}, std::tuple{"NOTES", 'M', 3}}) {
      std::string d(32, '\0');
      d.replace(0, std::strlen(name), name);
      d[11] = type;
      d[16] = static_cast<char>(len);
      b += d;
    }
    b += "\r\x1A";
    std::ofstream(dir_.file("n.dbf"), std::ios::binary) << b;
    std::string memo(512, '\0');
    putBe32(&memo[0], nextFree);
    memo[7] = 64;
    memo.resize(nextFree * 64, '\0');
    std::ofstream(dir_.file("n.fpt"), std::ios::binary) << memo;
    return dir_.file("n.dbf");
  }
};

TEST_F(MemoTest, NarrowMemoFieldHoldsSmallBlockNumbersAndRefusesLargeOnes) {
  {
    auto t = Table::open(narrowMemoTable(8));
    t->append();
    t->setText("NOTES", "fits");
    t->flush();
  }
  auto t = Table::open(dir_.file("n.dbf"));
  ASSERT_TRUE(t->go(1));
  EXPECT_EQ(t->getText("NOTES"), "fits");
  EXPECT_EQ(fileBytes(dir_.file("n.dbf")).substr(97 + 5, 3), "  8");

  // Block 1000 needs four digits: refused, and neither file changes.
  const std::string memo = narrowMemoTable(1000);
  auto wide = Table::open(memo);
  const std::string fptBefore = fileBytes(dir_.file("n.fpt"));
  wide->append();
  wide->setText("NOTES", "too far");
  try {
    wide->flush();
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), err::Base + 8);
  }
  wide.reset();  // the refused append was dropped: closing writes nothing
  EXPECT_EQ(fileBytes(dir_.file("n.fpt")), fptBefore);
  EXPECT_EQ(Table::open(memo)->recCount(), 0u);
}

TEST_F(MemoTest, BlockNumbersOutside32BitsAreDamage) {
  TableFixture({{"NOTES", 'M', 10}}).row({"x"}).write(dir_.file("m.dbf"));
  for (const char* raw : {"9999999999", "4294967296", "        -5", "      1.5 "}) {
    SCOPED_TRACE(raw);
    {
      std::fstream f(dir_.file("m.dbf"), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(32 + 32 + 1 + 1);
      f.write(raw, 10);
    }
    auto t = Table::open(dir_.file("m.dbf"));
    ASSERT_TRUE(t->go(1));
    try {
      t->getText("NOTES");
      ADD_FAILURE();
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), err::Base + 3);
    }
  }
}

TEST_F(MemoTest, RefusedRecordWriteLeavesTheMemoFileAsItWas) {
  auto t = TableFixture({{"NAME", 'C', 4}, {"N", 'N', 3}, {"NOTES", 'M', 10}})
               .row({"a", "5", "old memo"})
               .tag("RATIO", "NAME", "10 / N > 1")
               .write(dir_.file("t.dbf"));
  const std::string fptBefore = fileBytes(dir_.file("t.fpt"));
  ASSERT_TRUE(t->go(1));
  t->setText("NOTES", "a new memo that needs blocks of its own");
  EXPECT_EQ(t->getText("NOTES"), "a new memo that needs blocks of its own");
  t->setNumber("N", 0);  // the filter now divides by zero
  EXPECT_THROW(t->flush(), rt::Error);
  EXPECT_EQ(fileBytes(dir_.file("t.fpt")), fptBefore);
  auto other = Table::open(dir_.file("t.dbf"));
  ASSERT_TRUE(other->go(1));
  EXPECT_EQ(other->getText("NOTES"), "old memo");
  // The refused change was dropped: the record reads as stored, and the next
  // write carries only its own change.
  EXPECT_EQ(t->getText("NOTES"), "old memo");
  t->setNumber("N", 4);
  t->flush();
  ASSERT_TRUE(other->go(1));
  EXPECT_EQ(other->getText("NOTES"), "old memo");
  EXPECT_EQ(other->getNumber("N"), 4);
}

}  // namespace
}  // namespace xb

// Tables written by the engine read by independent readers from Debian, and a
// table written by another writer read by the engine. Skipped where the reader is
// not installed (scripts/bootstrap installs python3-dbfread, python3-dbf,
// libdbd-xbase-perl and pgdbf).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/XBase/ByteOrder.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/IndexKey.h"
#include "Platform/XBase/XBaseError.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

// Runs a program (no shell) and returns its standard output; nullopt when it fails.
std::optional<std::string> run(std::vector<std::string> argv) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

bool canRun(const std::vector<std::string>& argv) { return run(argv).has_value(); }

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i; (i = s.find(sep, start)) != std::string::npos; start = i + 1) out.push_back(s.substr(start, i - start));
  return out;
}

// Every record as its field texts, the way the engine reads them.
std::vector<std::vector<std::string>> engineRows(Table& t) {
  std::vector<std::vector<std::string>> rows;
  for (bool on = t.top(); on; on = t.skip()) {
    std::vector<std::string> row;
    for (size_t f = 0; f < t.fields().size(); ++f) row.push_back(t.getText(static_cast<int>(f)));
    rows.push_back(row);
  }
  return rows;
}

// dbfread's rows in the same text forms: fields separated by 0x1F, records ended by 0x1E.
constexpr const char* kDbfreadScript = R"(
import sys, datetime, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')
dec = {f.name: f.decimal_count for f in t.fields}
def text(name, v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, datetime.date): return v.strftime('%Y%m%d')
    if isinstance(v, (int, float)): return ('%.' + str(dec[name]) + 'f') % v
    return v.rstrip(' ')
out = ''
for r in t:
    out += ''.join(text(k, v) + '\x1f' for k, v in r.items()) + '\x1e'
sys.stdout.buffer.write(out.encode('utf-8'))
)";

TableFixture logTable(TableFormat format) {
  TableFixture f({{"DOCNAME", 'C', 240}, {"SUBMITTER", 'C', 32}, {"SUBMITTED", 'N', 19, 8}, {"STATUS", 'N', 5},
                  {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NOTES", 'M', 10}});
  f.format(format);
  for (int i = 0; i < 60; ++i) {
    if (i % 9 == 4) {
      f.blankRow();
      continue;
    }
    const std::string n = std::to_string((i * 37) % 61);
    f.row({"OC" + n + (i % 3 ? "" : " Grüße €"), "user" + n, std::to_string(45000 + (i * 13) % 17) + ".125",
           std::to_string(250 + i % 6), i % 4 ? "20240315" : "", i % 2 ? "T" : "F",
           i % 5 ? "" : "memo " + n + "\nsecond line"});
  }
  return f.tag("SUBMITTAG", "SUBMITTED", "SUBMITTED > 0")
      .tag("DOCTAG", "DOCNAME")
      .tag("BLANK", "SUBMITTER", "SUBMITTER = '       '");
}

class IndependentReaderTest : public ::testing::TestWithParam<TableFormat> {
 protected:
  test::TempDir dir_;
};

TEST_P(IndependentReaderTest, DbfreadReadsTheSameRows) {
  if (!canRun({"/usr/bin/python3", "-c", "import dbfread"})) GTEST_SKIP() << "python3-dbfread not installed";
  auto t = logTable(GetParam()).write(dir_.file("ActiveDoc.DBF"));
  // Change and blank rows after the build, so that the rewritten files are checked too.
  ASSERT_TRUE(t->go(2));
  t->setText("NOTES", "changed memo");
  t->flush();
  ASSERT_TRUE(t->go(3));
  t->blank();
  t->flush();
  const auto out = run({"/usr/bin/python3", "-c", kDbfreadScript, t->path()});
  ASSERT_TRUE(out);
  std::vector<std::vector<std::string>> theirs;
  for (const std::string& rec : split(*out, '\x1e')) theirs.push_back(split(rec, '\x1f'));
  EXPECT_EQ(theirs, engineRows(*t));
}

// The XBase Perl module walks a tag of the .cdx file in its own way.
constexpr const char* kPerlScript = R"(
use XBase;
my ($dbf, $cdx, $tag, $type, $field) = @ARGV;
my $t = new XBase $dbf or die XBase->errstr;
my $c = $t->prepare_select_with_index([$cdx, $tag, $type], $field) or die $t->errstr;
while (my @r = $c->fetch) { $r[0] =~ s/\s+$//; print "$r[0]\n"; }
)";

TEST_P(IndependentReaderTest, PerlXBaseWalksTagsInTheSameOrder) {
  if (!canRun({"/usr/bin/perl", "-MXBase", "-e", "1"})) GTEST_SKIP() << "libdbd-xbase-perl not installed";
  auto t = logTable(GetParam()).write(dir_.file("ActiveDoc.DBF"));
  ASSERT_TRUE(t->go(5));
  t->blank();  // leaves SUBMITTAG, enters BLANK
  t->flush();
  ASSERT_TRUE(t->go(10));
  t->setText("DOCNAME", "AAA first now");
  t->flush();
  const std::string cdx = dir_.file("ActiveDoc.CDX");
  const struct {
    const char* tag;
    const char* type;
    const char* field;
  } tags[] = {{"SUBMITTAG", "num", "DOCNAME"}, {"DOCTAG", "char", "DOCNAME"}, {"BLANK", "char", "DOCNAME"}};
  for (const auto& tag : tags) {
    SCOPED_TRACE(tag.tag);
    const auto out = run({"/usr/bin/perl", "-e", kPerlScript, t->path(), cdx, tag.tag, tag.type, tag.field});
    ASSERT_TRUE(out);
    std::vector<std::string> ours;
    t->selectTag(t->tag(tag.tag));
    for (bool on = t->top(); on; on = t->skip()) ours.push_back(rt::toAnsi(t->getText(tag.field)));
    EXPECT_EQ(split(*out, '\n'), ours);
  }
}

// The Perl module's own index reader: every key of a tag with its record number.
constexpr const char* kPerlKeysScript = R"(
use XBase::Index;
my ($cdx, $tag, $type) = @ARGV;
my $i = new XBase::Index $cdx, tag => $tag, type => $type or die XBase::Index->errstr;
$i->prepare_select;
while (my ($key, $val) = $i->fetch) { $key =~ s/\0/~/g; $key =~ s/ +$//; print "$key|$val\n"; }
)";

// The keys of a text tag in the Perl script's lines: key without trailing blanks, record number.
std::string keyLines(Table& t, const char* tag) {
  std::string lines;
  for (const KeyEntry& k : t.tagKeys(t.tag(tag))) {
    std::string key = k.key;
    while (!key.empty() && key.back() == ' ') key.pop_back();
    lines += key + "|" + std::to_string(k.recNo) + "\n";
  }
  return lines;
}

// A key that follows a key with trailing blanks shares no more than that key's
// stored bytes; else another reader fills the shared part with NUL bytes.
TEST_P(IndependentReaderTest, PerlReadsKeysAfterBlankKeys) {
  if (!canRun({"/usr/bin/perl", "-MXBase", "-e", "1"})) GTEST_SKIP() << "libdbd-xbase-perl not installed";
  const std::vector<std::string> values = {"", "   X", "A", "A B", "A  C", "AB", "", "  ", "A    D", "B"};
  TableFixture f({{"NAME", 'C', 6}});
  f.format(GetParam());
  for (const std::string& v : values) f.row({v});
  auto t = f.tag("NAME", "NAME").write(dir_.file("keys.dbf"));
  t->append();  // and one written by a record write, not by the build
  t->setText("NAME", "A   E");
  t->flush();
  const auto out = run({"/usr/bin/perl", "-e", kPerlKeysScript, dir_.file("keys.cdx"), "NAME", "char"});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, keyLines(*t, "NAME"));
}

INSTANTIATE_TEST_SUITE_P(Formats, IndependentReaderTest,
                         ::testing::Values(TableFormat::FoxPro2, TableFormat::VisualFoxPro));

// python3-dbf writes FoxPro 2, Visual FoxPro and dBase III tables; the engine reads them.
TEST(OtherWriterTest, EngineReadsTablesWrittenByPythonDbf) {
  if (!canRun({"/usr/bin/python3", "-c", "import dbf"})) GTEST_SKIP() << "python3-dbf not installed";
  test::TempDir dir;
  for (const char* kind : {"fp", "vfp", "db3"}) {
    SCOPED_TRACE(kind);
    const std::string path = dir.file(std::string("other_") + kind + ".dbf");
    const std::string script = std::string(R"(
import sys, datetime, dbf
kind = sys.argv[2]
fields = 'NAME C(20); QTY N(7,2); DAY D; OK L' + ('' if kind == 'db3' else '; NOTES M')
t = dbf.Table(sys.argv[1], fields, dbf_type=kind, codepage='cp1252')
t.open(dbf.READ_WRITE)
row = ('Grüße €', 12.5, datetime.date(2024, 3, 15), True)
t.append(row if kind == 'db3' else row + ('memo ü\nline',))
t.append()
t.close()
)");
    ASSERT_TRUE(run({"/usr/bin/python3", "-c", script, path, kind}));
    auto t = Table::open(path);
    ASSERT_EQ(t->recCount(), 2u);
    ASSERT_TRUE(t->top());
    EXPECT_EQ(t->getText("NAME"), "Grüße €");
    EXPECT_DOUBLE_EQ(t->getNumber("QTY"), 12.5);
    EXPECT_EQ(t->getDate("DAY"), "20240315");
    EXPECT_TRUE(t->getLogical("OK"));
    if (std::string(kind) != "db3") {
      EXPECT_EQ(t->getText("NOTES"), "memo ü\nline");
    }
    ASSERT_TRUE(t->skip());
    EXPECT_EQ(t->getText("NAME"), "");
    EXPECT_EQ(t->getNumber("QTY"), 0);
  }
}

// The Visual FoxPro field types as python3-dbf writes them: currency, double,
// date-time, general, integer and nullable fields with their hidden null flags.
// The engine reads what dbfread reads, writes into the table, and dbfread reads
// the engine's values back.
constexpr const char* kVfpTypesWriter = R"(
import sys, datetime, dbf
t = dbf.Table(sys.argv[1], 'NAME C(10); PRICE Y; RATIO B; STAMP T; PIC G; QTY I; NUM N(8,2) null; DAY D null; NOTE M null',
              dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('abc', 12.5, 1.5, datetime.datetime(2024, 3, 15, 10, 20, 30), b'\x00\x01bin', -7, 3.25, datetime.date(2024, 1, 2), 'memo'))
t.append(('x', -0.5, -2.25, None, None, 0, None, None, None))
t.close()
)";

constexpr const char* kVfpTypesReader = R"(
import sys, datetime, decimal, dbfread
out = ''
for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):
    for k, v in r.items():
        if k.startswith('_'): continue
        if v is None: t = ''
        elif isinstance(v, datetime.datetime): t = v.strftime('%Y%m%d%H%M%S')
        elif isinstance(v, datetime.date): t = v.strftime('%Y%m%d')
        elif isinstance(v, bytes): t = v.hex()
        elif isinstance(v, (int, float, decimal.Decimal)): t = '%.4f' % v
        else: t = v.rstrip(' ')
        out += t + '\x1f'
    out += '\x1e'
sys.stdout.buffer.write(out.encode('utf-8'))
)";

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// The engine's values in the reader script's text forms.
std::string engineTexts(Table& t) {
  std::string out;
  for (bool on = t.top(); on; on = t.skip()) {
    for (size_t i = 0; i < t.fields().size(); ++i) {
      const int f = static_cast<int>(i);
      const char type = t.fields()[i].type;
      char number[64];
      std::snprintf(number, sizeof number, "%.4f", t.getNumber(f));
      if (type == 'G') out += hex(t.getBytes(f));
      else if (type == 'D') out += t.getDate(f);
      else if (type == 'N') out += t.getText(f).empty() ? "" : number;
      else if (type == 'Y' || type == 'B' || type == 'I') out += number;
      else out += t.getText(f);
      out += '\x1f';
    }
    out += '\x1e';
  }
  return out;
}

TEST(OtherWriterTest, VisualFoxProTypesRoundTripWithPythonDbfAndDbfread) {
  if (!canRun({"/usr/bin/python3", "-c", "import dbf, dbfread"})) GTEST_SKIP() << "python3-dbf or dbfread missing";
  test::TempDir dir;
  const std::string path = dir.file("types.dbf");
  ASSERT_TRUE(run({"/usr/bin/python3", "-c", kVfpTypesWriter, path}));
  auto t = Table::open(path);
  ASSERT_TRUE(t->go(1));
  EXPECT_EQ(t->getValue("PRICE").asCurrency().scaled, 125000);
  EXPECT_EQ(t->getValue("RATIO").asDouble(), 1.5);
  EXPECT_EQ(t->getValue("QTY").asLong(), -7);
  EXPECT_EQ(t->getText("STAMP"), "20240315102030");
  EXPECT_EQ(t->getDate("STAMP"), "20240315");
  EXPECT_EQ(t->getBytes("PIC"), std::string("\0\1bin", 5));
  EXPECT_THROW(t->getText("PIC"), rt::Error);  // opaque bytes have no text
  EXPECT_FALSE(t->isNull("NUM"));
  EXPECT_EQ(t->evaluate(t->compile("DTOS(STAMP) + STR(QTY, 3)")).text, "20240315 -7");
  EXPECT_EQ(engineTexts(*t), *run({"/usr/bin/python3", "-c", kVfpTypesReader, path}));

  ASSERT_TRUE(t->go(2));
  t->setNumber("PRICE", 7.25);
  t->setText("STAMP", "20240101123000");
  t->setText("QTY", "42");
  EXPECT_THROW(t->setText("QTY", "many"), rt::Error);
  EXPECT_THROW(t->setText("PIC", "text"), rt::Error);
  t->setBytes("PIC", std::string("\x01\x02", 2));
  t->setNull("NUM");
  EXPECT_THROW(t->setNull("NAME"), rt::Error);  // not nullable
  t->append();
  t->setText("NAME", "new");
  t->setText("RATIO", "-1e3");
  t->setText("DAY", "20250102");
  t->setText("NOTE", "engine memo");
  t->flush();
  ASSERT_TRUE(t->go(2));
  EXPECT_TRUE(t->getValue("NUM").isNull());
  EXPECT_EQ(t->getText("NUM"), "");
  EXPECT_EQ(engineTexts(*t), *run({"/usr/bin/python3", "-c", kVfpTypesReader, path}));
}

// Texts in the code page the table's header marks: a table the engine writes in a
// DOS or another Windows page reads the same in dbfread (which follows the mark),
// its UPPER keys are built from the page's own bytes, and a table python3-dbf
// writes in such a page reads right in the engine and keeps its page when the
// engine writes into it.
constexpr const char* kCodePageReader = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')
out = ''
for r in t:
    out += ''.join(('' if v is None else v.rstrip(' ')) + '\x1f' for v in r.values()) + '\x1e'
sys.stdout.buffer.write(out.encode('utf-8'))
)";

constexpr const char* kCodePageWriter = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'NAME C(20); NOTES M', dbf_type='fp', codepage=sys.argv[2])
t.open(dbf.READ_WRITE)
t.append((sys.argv[3], sys.argv[3] + ' memo'))
t.close()
)";

TEST(CodePageTest, TablesInOtherCodePagesReadAndWriteInTheirPage) {
  if (!canRun({"/usr/bin/python3", "-c", "import dbf, dbfread"})) GTEST_SKIP() << "python3-dbf or dbfread missing";
  test::TempDir dir;
  const struct {
    int page;
    uint8_t mark;
    std::string text;
  } cases[] = {
      {437, 0x01, "Grüße é ½"}, {850, 0x02, "Ñandú Ø"}, {1250, 0xC8, "Łódź żółć"}, {1251, 0xC9, "Привет мир"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string path = dir.file("cp" + std::to_string(c.page) + ".dbf");
    auto t = TableFixture({{"NAME", 'C', 20}, {"NOTES", 'M', 10}})
                 .codePage(c.page)
                 .row({c.text, c.text + " memo"})
                 .row({"abc", ""})
                 .tag("NAME", "UPPER(NAME)")
                 .write(path);
    {
      File f = File::openShared(path);
      EXPECT_EQ(static_cast<uint8_t>(f.readAt(29, 1)[0]), c.mark);
    }
    const rt::CodePage& page = t->codePage();
    EXPECT_EQ(page.number(), c.page);
    std::string key = page.upper(page.fromUtf8(c.text));
    key.resize(20, ' ');
    const std::vector<KeyEntry> keys = t->tagKeys(t->tag("NAME"));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].key, key);  // after "ABC"
    EXPECT_EQ(*run({"/usr/bin/python3", "-c", kCodePageReader, path}), c.text + "\x1f" + c.text + " memo\x1f\x1e" + "abc\x1f\x1f\x1e");
    if (canRun({"/usr/bin/perl", "-MXBase", "-e", "1"})) {
      // The Perl module walks the tag of the page's bytes in the same order.
      const auto walked = run({"/usr/bin/perl", "-e", kPerlScript, path, dir.file("cp" + std::to_string(c.page) + ".cdx"),
                               "NAME", "char", "NAME"});
      ASSERT_TRUE(walked);
      EXPECT_EQ(split(*walked, '\n'), (std::vector<std::string>{"abc", page.fromUtf8(c.text)}));
    }

    // The other way round: python3-dbf writes, the engine reads and writes back.
    const std::string theirs = dir.file("theirs" + std::to_string(c.page) + ".dbf");
    ASSERT_TRUE(run({"/usr/bin/python3", "-c", kCodePageWriter, theirs, "cp" + std::to_string(c.page), c.text}));
    auto other = Table::open(theirs);
    ASSERT_TRUE(other->go(1));
    EXPECT_EQ(other->getText("NAME"), c.text);
    EXPECT_EQ(other->getText("NOTES"), c.text + " memo");
    EXPECT_TRUE(other->evaluate(other->compile("NAME = '" + c.text + "'")).logical);  // literals in the page too
    other->setText("NAME", c.text.substr(0, c.text.find(' ')));
    other->setText("NOTES", "engine " + c.text);
    other->flush();
    EXPECT_EQ(*run({"/usr/bin/python3", "-c", kCodePageReader, theirs}),
              c.text.substr(0, c.text.find(' ')) + "\x1f" + "engine " + c.text + "\x1f\x1e");
  }
}

// Keys of every kind: 4-byte integers, currency, doubles, date-times, nullable
// numbers and texts (their leading null byte), and expressions of the functions
// real tags use; kept in order through changes and appends, and walked by the
// Perl module in the same order.
TEST(KeyFormTest, EveryKeyKindSortsAndStaysInOrder) {
  test::TempDir dir;
  CreateOptions vfp;
  vfp.format = TableFormat::VisualFoxPro;
  std::vector<FieldDef> fields = {{"ID", 'I', 4},   {"PRICE", 'Y', 8}, {"RATIO", 'B', 8},
                                  {"STAMP", 'T', 8}, {"NUM", 'N', 6, 2}, {"NAME", 'C', 8}};
  fields[4].nullable = fields[5].nullable = true;
  auto t = Table::create(dir.file("keys.dbf"), fields, vfp);
  const struct {
    const char *id, *price, *ratio, *stamp, *num, *name;
  } rows[] = {{"5", "1.5", "-2.5", "20240101120000", "3", "b"},
              {"-3", "-0.25", "10", "20240101080000", nullptr, nullptr},
              {"100000", "0", "0.001", "20231231235959", "-1", "a"}};
  for (const auto& r : rows) {
    t->append();
    t->setText("ID", r.id);
    t->setText("PRICE", r.price);
    t->setText("RATIO", r.ratio);
    t->setText("STAMP", r.stamp);
    r.num ? t->setText("NUM", r.num) : t->setNull("NUM");
    r.name ? t->setText("NAME", r.name) : t->setNull("NAME");
    t->flush();
  }
  const struct {
    const char *tag, *key;
    size_t keyLength;
    std::vector<uint32_t> order;
  } cases[] = {
      {"ID", "ID", 4, {2, 1, 3}},
      {"PRICE", "PRICE", 8, {2, 3, 1}},
      {"RATIO", "RATIO", 8, {1, 3, 2}},
      {"STAMP", "STAMP", 8, {3, 2, 1}},
      {"NUM", "NUM", 9, {2, 3, 1}},
      {"NAME", "NAME", 9, {2, 3, 1}},
      {"BIN", "BINTOC(ID)", 4, {2, 1, 3}},
      {"SIGN", "IIF(ID > 0, 'P', 'N') + PADL(ALLTRIM(STR(ID)), 7, '0')", 8, {2, 1, 3}},
      {"DAYTEXT", "DTOS(STAMP) + RIGHT(SUBSTR(LOWER(NVL(NAME, 'zz')), 1, 2), 1)", 9, {3, 1, 2}},
  };
  for (const auto& c : cases) t->createTag(TagDef{c.tag, c.key, ""});
  auto orderOf = [&](const char* tag) {
    std::vector<uint32_t> out;
    for (const KeyEntry& k : t->tagKeys(t->tag(tag))) out.push_back(k.recNo);
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(orderOf(c.tag), c.order);
    EXPECT_EQ(t->tagKeys(t->tag(c.tag)).front().key.size(), c.keyLength);
  }
  // A change and an append move the keys; reopening binds every tag again.
  ASSERT_TRUE(t->go(2));
  t->setText("ID", "7");
  t->setText("NAME", "c");
  t->flush();
  t->append();
  t->setText("ID", "-2147483648");
  t->setNull("NAME");
  t->flush();
  t->close();
  t = Table::open(dir.file("keys.dbf"));
  EXPECT_TRUE(t->unusableTags().empty());
  EXPECT_EQ(orderOf("ID"), (std::vector<uint32_t>{4, 1, 2, 3}));
  EXPECT_EQ(orderOf("BIN"), (std::vector<uint32_t>{4, 1, 2, 3}));
  EXPECT_EQ(orderOf("NAME"), (std::vector<uint32_t>{4, 3, 1, 2}));

  if (!canRun({"/usr/bin/perl", "-MXBase", "-e", "1"})) GTEST_SKIP() << "libdbd-xbase-perl not installed";
  for (const char* tag : {"ID", "STAMP", "SIGN"}) {
    SCOPED_TRACE(tag);
    const auto out =
        run({"/usr/bin/perl", "-e", kPerlScript, dir.file("keys.dbf"), dir.file("keys.cdx"), tag, "char", "ID"});
    ASSERT_TRUE(out);
    std::vector<std::string> ours;
    t->selectTag(t->tag(tag));
    // The module reads I fields as unsigned numbers.
    for (bool on = t->top(); on; on = t->skip())
      ours.push_back(std::to_string(static_cast<uint32_t>(t->getInteger("ID"))));
    EXPECT_EQ(split(*out, '\n'), ours);
  }
}

TEST(KeyFormTest, CandidateTagRefusesADuplicateKeyBeforeWriting) {
  test::TempDir dir;
  auto t = TableFixture({{"CODE", 'C', 4}}).row({"a"}).row({"b"}).write(dir.file("c.dbf"));
  t->createTag(TagDef{"CODE", "CODE", "", false, true});
  EXPECT_EQ(t->tagDef(t->tag("CODE")).candidate, true);
  ASSERT_TRUE(t->go(2));
  t->setText("CODE", "a");
  try {
    t->flush();
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), err::Base + 8);
  }
  t->setText("CODE", "c");
  t->flush();
  auto other = Table::open(dir.file("c.dbf"));
  EXPECT_TRUE(other->tagDef(other->tag("CODE")).candidate);
  ASSERT_TRUE(other->go(2));
  EXPECT_EQ(other->getText("CODE"), "c");
  EXPECT_THROW(other->createTag(TagDef{"ALLSAME", "LEFT(CODE, 0) + 'x'", "", false, true}), rt::Error);
}

// Every tag holds exactly the keys of the records its filter admits (the lowest
// record of each key in a unique tag), in index order.
void expectTagsHoldTheirRecords(Table& t, const std::vector<std::string>& tags) {
  for (const std::string& tag : tags) {
    SCOPED_TRACE(tag);
    const TagDef def = t.tagDef(t.tag(tag));
    const Expression key = t.compile(def.key);
    std::optional<Expression> filter;
    if (!def.filter.empty()) filter = t.compile(def.filter);
    std::vector<KeyEntry> expected;
    const std::vector<KeyEntry> stored = t.tagKeys(t.tag(tag));
    if (stored.empty()) {
      EXPECT_FALSE(t.top()) << "tag is empty but the table is not";
      continue;
    }
    for (bool on = t.top(); on; on = t.skip())
      if (!filter || t.evaluate(*filter).logical) expected.push_back({indexKey(t.evaluate(key), stored.front().key.size()), t.recNo()});
    std::sort(expected.begin(), expected.end(), keyLess);
    if (def.unique)
      expected.erase(std::unique(expected.begin(), expected.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; }),
                     expected.end());
    EXPECT_EQ(stored, expected);
  }
}

// Writes change the tags in place: appends split leaves and interior nodes and grow
// new roots, changes move keys between leaves, blanking empties leaves. After all
// of it every tag holds exactly the keys of the records, in order, and the Perl
// module walks the text tag the same way.
TEST(InPlaceIndexTest, AppendsChangesAndBlanksKeepEveryTagWhole) {
  test::TempDir dir;
  auto t = Table::create(dir.file("grow.dbf"), {{"NAME", 'C', 60}, {"NUM", 'N', 10, 2}});
  t->createTag(TagDef{"NAME", "NAME", ""});
  t->createTag(TagDef{"NUM", "NUM", "NUM > 0"});
  t->createTag(TagDef{"UNAME", "LEFT(NAME, 5)", "", true});
  auto nameOf = [](int v) { return "K" + std::to_string(v % 97) + std::string(static_cast<size_t>(v % 40), 'x') + std::to_string(v); };
  for (int i = 0; i < 800; ++i) {
    const int v = (i * 7919) % 800;
    t->append();
    t->setText("NAME", nameOf(v));
    t->setNumber("NUM", v - 300);
    t->flush();
  }
  for (uint32_t n = 1; n <= 800; n += 3) {
    ASSERT_TRUE(t->go(n));
    if (n % 2) t->blank();
    else t->setText("NAME", "A" + std::to_string(n));
    t->flush();
  }
  t->close();
  t = Table::open(dir.file("grow.dbf"));
  expectTagsHoldTheirRecords(*t, {"NAME", "NUM", "UNAME"});

  if (!canRun({"/usr/bin/perl", "-MXBase", "-e", "1"})) GTEST_SKIP() << "libdbd-xbase-perl not installed";
  const auto out = run({"/usr/bin/perl", "-e", kPerlKeysScript, dir.file("grow.cdx"), "NAME", "char"});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, keyLines(*t, "NAME"));
}

// Churn: every row's keys move again and again, rows are blanked and appended.
// Pages of emptied and merged nodes are reused, so the index file stays near the
// size the first rounds gave it, and every tag still holds its records in order
// as the engine and the Perl module walk it.
TEST(InPlaceIndexTest, ChurnReusesFreedPagesAndKeepsEveryTagWhole) {
  test::TempDir dir;
  auto t = Table::create(dir.file("churn.dbf"), {{"NAME", 'C', 40}, {"NUM", 'N', 8, 0}});
  t->createTag(TagDef{"NAME", "NAME", ""});
  t->createTag(TagDef{"NUM", "NUM", "NUM > 0"});
  constexpr int kRows = 300;
  auto write = [&](int round, int i) {
    const int v = (i * 7919 + round * 104729) % 1000;
    t->setText("NAME", "N" + std::to_string(v) + std::string(static_cast<size_t>(v % 23), 'z') + std::to_string(i));
    t->setNumber("NUM", (v % 3 == 0) ? 0 : v);
    t->flush();
  };
  for (int i = 0; i < kRows; ++i) {
    t->append();
    write(0, i);
  }
  std::vector<uint64_t> sizes;
  for (int round = 1; round <= 8; ++round) {
    for (int i = 0; i < kRows; ++i) {
      ASSERT_TRUE(t->go(static_cast<uint32_t>(i + 1)));
      if ((i + round) % 11 == 0) {
        t->blank();
        t->flush();
      } else {
        write(round, i);
      }
    }
    sizes.push_back(std::filesystem::file_size(dir.file("churn.cdx")));
  }
  SCOPED_TRACE("index sizes after rounds 1.." + std::to_string(sizes.size()) + ": " + std::to_string(sizes[1]) + " .. " +
               std::to_string(sizes.back()));
  EXPECT_LE(sizes.back(), sizes[1] + 8 * 512);
  t->close();
  t = Table::open(dir.file("churn.dbf"));
  expectTagsHoldTheirRecords(*t, {"NAME", "NUM"});

  if (!canRun({"/usr/bin/perl", "-MXBase", "-e", "1"})) GTEST_SKIP() << "libdbd-xbase-perl not installed";
  const auto out = run({"/usr/bin/perl", "-e", kPerlKeysScript, dir.file("churn.cdx"), "NAME", "char"});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, keyLines(*t, "NAME"));
}

// The number of levels of the tag's tree in the index file, and the number a
// tree built whole over the same keys has.
std::pair<size_t, size_t> depths(const std::string& cdxPath, Table& t, const std::string& tag) {
  const File cdx = File::openShared(cdxPath);
  const PageSource source = [&cdx](uint64_t offset, size_t length) { return cdx.readAt(offset, length); };
  for (const TagInfo& info : readDirectory(source, cdx.size()))
    if (info.name == tag) {
      const std::vector<KeyEntry> keys = t.tagKeys(t.tag(tag));
      const char trail = tag == "NUMTAG" ? '\0' : ' ';
      return {tagDepth(source, cdx.size(), info.header, trail), wholeDepth(keys, info.header.keyLength, trail)};
    }
  ADD_FAILURE() << "no tag " << tag;
  return {0, 0};
}

enum class Order { Ascending, Descending, Random };

struct LongRun {
  const char* name;
  Order order;
  size_t width;  // of the text key
};

class LongInPlaceRun : public ::testing::TestWithParam<LongRun> {};

// Thousands of appends, key changes and deletes (which take the key out of a tag
// that skips deleted records), the new keys arriving in one order. After the run
// every tag holds each of its records once, in order, its tree is at most one
// level deeper than a tree built whole over the same keys, and the Perl module
// reads the same keys.
TEST_P(LongInPlaceRun, KeepsTagsWholeAndShallow) {
  const LongRun c = GetParam();
  test::TempDir dir;
  auto t = Table::create(dir.file("run.dbf"), {{"KEY", 'C', static_cast<int>(c.width)}, {"NUM", 'N', 10, 0}});
  t->createTag(TagDef{"KEYTAG", "KEY", ".NOT. DELETED()"});
  t->createTag(TagDef{"NUMTAG", "NUM", ""});
  std::mt19937 random(static_cast<unsigned>(c.width) * 3 + static_cast<unsigned>(c.order));
  int next = 0;
  // Keys: eight digits, then (for wide keys) letters that differ with the value, so
  // that neighbours share little and a leaf holds few keys; some end in blanks.
  auto key = [&]() {
    int v = 0;
    switch (c.order) {
      case Order::Ascending: v = next++; break;
      case Order::Descending: v = 99999999 - next++; break;
      case Order::Random: v = static_cast<int>(random() % 100000000); break;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", v);
    std::string k = digits;
    const size_t fill = v % 5 == 0 ? (c.width - 8) / 3 : c.width - 8;
    for (size_t j = 0; j < fill && k.size() < c.width; ++j) k += static_cast<char>('a' + (v / 7 + j * 11) % 26);
    return std::make_pair(k, v);
  };
  constexpr int kSteps = 5000;
  for (int s = 0; s < kSteps; ++s) {
    const int op = s < 200 ? 0 : static_cast<int>(random() % 4);
    if (op <= 1 || t->recCount() == 0) {
      t->append();
    } else {
      ASSERT_TRUE(t->go(1 + static_cast<uint32_t>(random() % t->recCount())));
      if (op == 3) {
        t->setDeleted(!t->deleted());
        t->flush();
        continue;
      }
    }
    const auto [k, v] = key();
    t->setText("KEY", k);
    t->setNumber("NUM", v % 1000);
    t->flush();
  }
  t->close();
  t = Table::open(dir.file("run.dbf"));
  expectTagsHoldTheirRecords(*t, {"KEYTAG", "NUMTAG"});
  for (const char* tag : {"KEYTAG", "NUMTAG"}) {
    const auto [depth, whole] = depths(dir.file("run.cdx"), *t, tag);
    EXPECT_LE(depth, whole + 1) << tag;
    EXPECT_GE(depth, whole) << tag;
  }

  if (!canRun({"/usr/bin/perl", "-MXBase", "-e", "1"})) GTEST_SKIP() << "libdbd-xbase-perl not installed";
  const auto out = run({"/usr/bin/perl", "-e", kPerlKeysScript, dir.file("run.cdx"), "KEYTAG", "char"});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, keyLines(*t, "KEYTAG"));
}

INSTANTIATE_TEST_SUITE_P(Orders, LongInPlaceRun,
                         ::testing::Values(LongRun{"Ascending240", Order::Ascending, 240},
                                           LongRun{"Descending240", Order::Descending, 240},
                                           LongRun{"Random240", Order::Random, 240},
                                           LongRun{"AscendingShort", Order::Ascending, 12},
                                           LongRun{"DescendingShort", Order::Descending, 12},
                                           LongRun{"RandomShort", Order::Random, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// pgdbf (which converts tables to SQL) reads Visual FoxPro types that dbfread and
// the Perl module read loosely or not at all: date-times (as Julian day and time),
// currency with its four decimals, doubles with the field's decimals, integers. A
// table the engine writes reads the same in it. (pgdbf 0.6.2 refuses tables of
// header version 0x32, so varchar fields are not among them, and it reads no null
// flags: a null number shows as a blank one, NULL.)
std::string pgdbfText(Table& t, int f) {
  const FieldDef& def = t.fields()[static_cast<size_t>(f)];
  char buf[64];
  switch (def.type) {
    case 'I': return std::to_string(t.getInteger(f));
    case 'Y': std::snprintf(buf, sizeof buf, "%.4f", t.getNumber(f)); return buf;
    case 'B':
    case 'N':
      if (def.type == 'N' && t.getText(f).empty()) return "\\N";
      std::snprintf(buf, sizeof buf, "%.*f", def.decimals, t.getNumber(f));
      return buf;
    case 'L': return t.getLogical(f) ? "t" : "f";
    case 'D': {
      const std::string d = t.getDate(f);
      return d.empty() ? "\\N" : d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
    }
    case 'T': {
      const std::string s = t.getText(f);  // YYYYMMDDhhmmss
      if (s.empty()) return "\\N";
      std::snprintf(buf, sizeof buf, "J%.0f %s:%s:%s", julianOfDtos(s.substr(0, 8)), s.substr(8, 2).c_str(),
                    s.substr(10, 2).c_str(), s.substr(12, 2).c_str());
      return buf;
    }
    default: return t.getText(f);
  }
}

// A blob (W) field and an autoincrement I field, in a table python3-dbf writes
// (with a G field and a plain I field) and then patched as the original database
// marks them: the W type letter, the I field's flags 0x0C with its next value at
// descriptor byte 19 (4 bytes LE) and step at byte 23, header byte 0 0x32. dbfread,
// told that W holds memo bytes as G does, reads what the engine wrote.
constexpr const char* kBlobWriter = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'NAME C(10); BLOB G; SEQ I; NOTE M', dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('first', b'\x00\x01bin \x00', 1, 'memo  \x00'))
t.append(('second', None, 2, None))
t.close()
)";

constexpr const char* kBlobReader = R"(
import sys, dbfread
from dbfread.field_parser import FieldParser
class Parser(FieldParser):
    parseW = FieldParser.parseG
out = ''
for r in dbfread.DBF(sys.argv[1], encoding='cp1252', parserclass=Parser):
    blob = r['BLOB']
    out += '%s|%s|%d|%s\n' % (r['NAME'].rstrip(' '), '' if blob is None else bytes(blob).hex(), r['SEQ'],
                              '' if r['NOTE'] is None else r['NOTE'].encode('cp1252').hex())
sys.stdout.write(out)
)";

// The offset of a field's descriptor in the header bytes.
size_t descriptorOf(const std::string& header, const std::string& name) {
  for (size_t at = 32; at + 32 <= header.size() && header[at] != 0x0D; at += 32)
    if (header.compare(at, name.size(), name) == 0 && header[at + name.size()] == '\0') return at;
  ADD_FAILURE() << "no field " << name;
  return 0;
}

TEST(OtherWriterTest, BlobAndAutoincrementFieldsRoundTripWithDbfread) {
  if (!canRun({"/usr/bin/python3", "-c", "import dbf, dbfread"})) GTEST_SKIP() << "python3-dbf or dbfread missing";
  test::TempDir dir;
  const std::string path = dir.file("blob.dbf");
  ASSERT_TRUE(run({"/usr/bin/python3", "-c", kBlobWriter, path}));
  const auto header = [&] {
    File f = File::openShared(path);
    return f.readAt(0, 32 + 5 * 32);
  };
  const size_t blob = descriptorOf(header(), "BLOB"), seq = descriptorOf(header(), "SEQ");
  {
    File f = File::openShared(path);
    f.writeAt(0, "\x32");
    f.writeAt(blob + 11, "W");
    f.writeAt(seq + 18, std::string("\x0C\x03\x00\x00\x00\x05", 6));  // flags, next value 3, step 5
  }
  auto t = Table::open(path);
  auto other = Table::open(path);
  ASSERT_TRUE(t->go(1));
  EXPECT_EQ(t->getBytes("BLOB"), std::string("\0\1bin \0", 7));  // bytes from the memo file, not the pointer
  EXPECT_EQ(t->getValue("BLOB").asString(), std::string("\0\1bin \0", 7));
  EXPECT_THROW(t->getText("BLOB"), rt::Error);
  EXPECT_EQ(t->getText("NOTE"), std::string("memo  \0", 7));  // trailing blanks and NUL are data
  EXPECT_EQ(t->getValue("SEQ").asLong(), 1);

  // The number is the table's: a change is refused and leaves the record as it was.
  try {
    t->setNumber("SEQ", 9);
    ADD_FAILURE() << "an autoincrement field was written";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040E08u));  // a value the field does not take
  }
  EXPECT_THROW(t->setText("SEQ", "9"), rt::Error);

  t->setBytes("BLOB", std::string("\x7F\0 z  \0\0", 8));
  t->flush();
  // Appends through two opens take the descriptor's next value in turn, each moving it on by the step.
  t->append();
  t->setText("NAME", "third");
  t->flush();
  other->append();
  other->setText("NAME", "fourth");
  other->setBytes("BLOB", "\xFF");
  other->flush();
  t->append();
  t->setText("NAME", "fifth");
  t->flush();
  EXPECT_EQ(t->getValue("SEQ").asLong(), 13);
  const std::string after = header();
  EXPECT_EQ(static_cast<uint8_t>(after[seq + 18]), 0x0C);
  EXPECT_EQ(le32(after.data() + seq + 19), 18u);
  EXPECT_EQ(static_cast<uint8_t>(after[seq + 23]), 5);
  EXPECT_EQ(after[blob + 11], 'W');
  t->close();
  other->close();

  EXPECT_EQ(*run({"/usr/bin/python3", "-c", kBlobReader, path}),
            "first|7f00207a20200000|1|6d656d6f202000\n"
            "second||2|\n"
            "third||3|\n"
            "fourth|ff|8|\n"
            "fifth||13|\n");
}

TEST(PgdbfTest, ReadsVisualFoxProTypesAsTheEngineWroteThem) {
  if (!std::filesystem::exists("/usr/bin/pgdbf")) GTEST_SKIP() << "pgdbf not installed";
  test::TempDir dir;
  CreateOptions vfp;
  vfp.format = TableFormat::VisualFoxPro;
  const std::vector<FieldDef> fields = {{"NAME", 'C', 10}, {"QTY", 'I', 4}, {"PRICE", 'Y', 8}, {"RATIO", 'B', 8, 3},
                                        {"STAMP", 'T', 8}, {"DAY", 'D', 8}, {"OK", 'L', 1},    {"NOTE", 'M', 4},
                                        {"NUM", 'N', 8, 2}};
  auto t = Table::create(dir.file("types.dbf"), fields, vfp);
  const std::vector<std::vector<std::string>> rows = {
      {"Grüße €", "-7", "12.3456", "-2.5", "20240315102030", "20240102", "T", "memo €", "3.25"},
      {"x", "2147483647", "-123456789.0625", "1e-3", "19991231235959", "19000101", "F", "", "-0.5"},
      {},
  };
  for (const auto& row : rows) {
    t->append();
    for (size_t i = 0; i < row.size(); ++i) t->setText(static_cast<int>(i), row[i]);
  }
  t->flush();
  std::string expected;
  for (bool on = t->top(); on; on = t->skip()) {
    for (size_t f = 0; f < fields.size(); ++f) expected += (f ? "\t" : "") + pgdbfText(*t, static_cast<int>(f));
    expected += "\n";
  }
  t->close();
  const auto out = run({"/usr/bin/pgdbf", "-P", "-s", "cp1252", "-m", dir.file("types.fpt"), dir.file("types.dbf")});
  ASSERT_TRUE(out);
  const size_t start = out->find("FROM STDIN\n");
  ASSERT_NE(start, std::string::npos) << *out;
  const size_t from = start + 11;
  EXPECT_EQ(out->substr(from, out->find("\\.\n") - from), expected);
  // The literal values, once, so that a shared misreading cannot hide.
  EXPECT_NE(expected.find("Grüße €\t-7\t12.3456\t-2.500\tJ2460385 10:20:30\t2024-01-02\tt\tmemo €\t3.25\n"),
            std::string::npos)
      << expected;
}

}  // namespace
}  // namespace xb

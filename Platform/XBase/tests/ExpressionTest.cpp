// The expression language over one record: values, the "exact off" rule,
// precedence, functions, and the errors of bad expressions.
#include "Platform/XBase/Expression.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/Text.h"
#include "Platform/XBase/ExprLexer.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {
namespace {

// A record of fields given as their stored bytes.
class FakeRecord : public RecordView {
 public:
  FakeRecord(std::vector<FieldDef> fields, std::vector<std::string> raw) : fields_(std::move(fields)), raw_(std::move(raw)) {}
  Value field(int i) const override { return decodeField(fields_[static_cast<size_t>(i)], raw_[static_cast<size_t>(i)]); }
  uint32_t recNo() const override { return 7; }
  bool deleted() const override { return false; }
  const std::vector<FieldDef>& fields() const { return fields_; }

 private:
  std::vector<FieldDef> fields_;
  std::vector<std::string> raw_;
};

FakeRecord docRecord() {
  return FakeRecord({{"DOCNAME", 'C', 10}, {"MACHINE", 'C', 7}, {"SUBMITTED", 'N', 19, 8}, {"STATUS", 'N', 5},
                     {"DAY", 'D', 8}, {"OK", 'L', 1}},
                    {"OC42      ", "       ", "                   ", "  252", "20240315", "T"});
}

TEST(ExpressionTest, ConditionsOverARecord) {
  const FakeRecord r = docRecord();
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"DOCNAME = \"OC42\"", true},           // exact off: a shorter value that is a prefix
      {"DocName = 'OC42      '", true},       // padded to the field's width
      {"DOCNAME = \"OC420\"", false},         // a longer name that begins with it does not match
      {"DOCNAME = \"OC4\"", true},            // any prefix matches with exact off
      {"DOCNAME == \"OC42\"", false},         // == is exact
      {"DOCNAME = \"OC42       \"", false},   // longer than the field
      {"DOCNAME = \"\"", true},
      {"DOCNAME <> \"OC42\"", false},
      {"DOCNAME # 'OC43'", true},
      {"DOCNAME < 'OC5'", true},
      {"DOCNAME >= 'OC42'", true},
      {"'C4' $ DOCNAME", true},
      {"MACHINE = '       '", true},         // the blank filter of a log table
      {"SUBMITTED > 0", false},               // a blank number is 0
      {"STATUS = 252 .AND. .NOT. SUBMITTED > 0", true},
      {"STATUS = 1 .OR. STATUS = 252 .AND. OK", true},  // .AND. binds tighter than .OR.
      {"(STATUS = 1 .OR. STATUS = 252) .AND. !OK", false},
      {"status >= 250 .and. status <= 255", true},
      {"STATUS * 2 - 4 = 500", true},
      {"-STATUS < 0", true},
      {"DAY > DAY - 1", true},
      {"DTOS(DAY) = '20240315'", true},
      {"UPPER('oc') + '42' = DOCNAME", false},  // "OC42" is not a prefix: the field is longer
      {"DOCNAME = UPPER('oc') + '42'", true},
      {"TRIM(DOCNAME) == 'OC42'", true},
      {"LEFT(DOCNAME, 2) == 'OC' .AND. SUBSTR(DOCNAME, 3, 2) == '42' .AND. RIGHT(TRIM(DOCNAME), 1) == '2'", true},
      {"STR(STATUS, 5) == '  252' .AND. VAL('12abc') = 12", true},
      {"EMPTY(MACHINE) .AND. EMPTY(SUBMITTED) .AND. !EMPTY(DOCNAME)", true},
      {"RECNO() = 7 .AND. !DELETED()", true},
      {"OK = .T. .AND. OK <> .F.", true},
      {"[OC42] $ DOCNAME", true},
      {"ALIAS->STATUS = 252", true},
      {"ActiveDoc.STATUS = 252 .AND.OK.AND.ALIAS.OK", true},  // dotted words are no alias
      {"!OK.OR.STATUS=252", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Expression::compile(c.text, r.fields()).test(r), c.expected);
  }
}

// A table's own alias (any letter case) resolves to its field; another alias, or a
// memory variable's "M.", is refused with its name.
TEST(ExpressionTest, AliasPrefixMustNameTheTableItself) {
  const FakeRecord r = docRecord();
  const ExprContext own{"ACTIVEDOC", nullptr};
  for (const char* text : {"ACTIVEDOC.STATUS = 252", "activedoc->status = 252", "ActiveDoc.Status = 252"})
    EXPECT_TRUE(Expression::compile(text, r.fields(), own).test(r)) << text;
  for (const char* text : {"OTHER.STATUS = 252", "other->STATUS = 252", "M.STATUS = 252"}) {
    try {
      Expression::compile(text, r.fields(), own);
      ADD_FAILURE() << text;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), err::BadExpression) << text;
      const std::string alias = std::string(text).substr(0, std::string(text).find_first_of(".-"));
      EXPECT_NE(e.description().find(rt::ucase(alias) + ".STATUS"), std::string::npos) << e.description();
    }
  }
}

TEST(ExpressionTest, LiteralsAreConvertedToTheTablesCodePage) {
  const FakeRecord r({{"NAME", 'C', 6}}, {"M\xFC" "ller"});
  EXPECT_TRUE(Expression::compile("NAME = 'Müller'", r.fields()).test(r));
}

TEST(ExpressionTest, ErrorsOfBadExpressions) {
  const FakeRecord r = docRecord();
  const char* bad[] = {
      "",  "DOCNAME =",          "DOCNAME = 'open",  "NOFIELD = 1",   "STATUS = 'x'",   "DOCNAME .AND. OK",
      "(STATUS = 1",            "STATUS = 1)",      "NOFUNC(1)",     "UPPER(1)",        "LEFT('a')",
      "STATUS 1",               ".XOR.",            "@",             "OK < .T.",        "1 = 1 = 1",
  };
  for (const char* text : bad) {
    try {
      Expression::compile(text, r.fields()).evaluate(r);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), err::BadExpression) << text;
    }
  }
  // A value that is not a condition, and division by zero, fail when evaluated.
  EXPECT_THROW(Expression::compile("STATUS", r.fields()).test(r), rt::Error);
  EXPECT_THROW(Expression::compile("STATUS / 0 = 1", r.fields()).test(r), rt::Error);
}

TEST(ExpressionTest, DeepNestingIsRefusedNotACrash) {
  const FakeRecord r = docRecord();
  EXPECT_THROW(Expression::compile(std::string(5000, '(') + "OK" + std::string(5000, ')'), r.fields()), rt::Error);
  EXPECT_THROW(Expression::compile(std::string(9000, '!') + "OK", r.fields()), rt::Error);
  std::string chain = "OK";
  for (int i = 0; i < 900; ++i) chain += " .AND. OK";  // near the length limit
  EXPECT_TRUE(Expression::compile(chain, r.fields()).test(r));
}

// Key functions of real tags that turn dates, date-times and codes into text, in
// FoxPro's default forms and their sortable forms; blank values keep the width.
TEST(ExpressionTest, DateTimeAndCharacterTexts) {
  // 2024-03-15 is Julian day 2460385; 13:05:09 is 47,109,000 ms after midnight.
  const std::string stamp("\xE1\x8A\x25\x00\x88\xD3\xCE\x02", 8);
  const std::string morning("\xE1\x8A\x25\x00\x78\xDA\x02\x00", 8);  // 00:03:07
  const FakeRecord r({{"DAY", 'D', 8}, {"AT", 'T', 8}, {"EARLY", 'T', 8}, {"NODAY", 'D', 8}, {"NOTIME", 'T', 8}},
                     {"20240315", stamp, morning, "        ", std::string(8, '\0')});
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"DTOC(DAY)", "03/15/24"},
      {"DTOC(DAY, 1)", "20240315"},
      {"DTOC(NODAY)", "  /  /  "},
      {"TTOC(AT)", "03/15/24 01:05:09 PM"},
      {"TTOC(AT, 1)", "20240315130509"},
      {"TTOC(EARLY)", "03/15/24 12:03:07 AM"},
      {"TTOC(NOTIME)", "  /  /     :  :     "},
      {"TTOC(NOTIME, 1)", "              "},
      {"CHR(65) + CHR(97)", "Aa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Expression::compile(c.text, r.fields()).evaluate(r).text, c.expected);
  }
  EXPECT_THROW(Expression::compile("CHR(256)", r.fields()).evaluate(r), rt::Error);
}

TEST(ExpressionTest, CompareExactOff) {
  EXPECT_EQ(compareExactOff("OC42    ", "OC42"), 0);
  EXPECT_EQ(compareExactOff("OC42", "OC42    "), -1);
  EXPECT_LT(compareExactOff("OC41", "OC42"), 0);
  EXPECT_GT(compareExactOff("OC43", "OC42"), 0);
  EXPECT_LT(compareExactOff("OC4 ", "OC40"), 0);
}

}  // namespace
}  // namespace xb

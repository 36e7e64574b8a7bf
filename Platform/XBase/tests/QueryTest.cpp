// Queries over a table: expression queries, the structured equality query and
// the "exact off" match of document names.
#include "Platform/XBase/Query.h"

#include <gtest/gtest.h>

#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/XBaseError.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

// Builds a small table of document names, workflows and status numbers for each test, then checks
// which records a query visits and in what order. Queries come from expression text or from a
// field name and value, and both kinds move the table itself, so the current record number
// identifies each match. A separate test covers equality for each field type on a table of its
// own.
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Record numbers in the expectations follow row order from 1. Row 1 is a longer name that
    // starts with OC42, and row 4 holds both kinds of quote.
    table_ = TableFixture({{"DOCNAME", 'C', 240}, {"WORKFLOW", 'C', 240}, {"STATUS", 'N', 5}})
                 .row({"OC420", "WF1", "255"})
                 .row({"OC42", "WF1", "252"})
                 .row({"OC42", "WF2", "253"})
                 .row({"O\"C'42", "WF1", "251"})
                 .row({"OC42", "WF1", "508"})
                 .tag("STATUS", "STATUS")
                 .write(dir_.file("q.dbf"));
  }

  // The query must be built on table_, since the matches are read from its position. Results stay
  // in visiting order, so comparisons check order too.
  std::vector<uint32_t> run(Query q) {
    std::vector<uint32_t> out;
    for (bool on = q.top(); on; on = q.skip()) out.push_back(table_->recNo());
    return out;
  }

  // Declared before table_, so the table is destroyed first, while the directory object still
  // exists.
  test::TempDir dir_;
  std::unique_ptr<Table> table_;
};

TEST_F(QueryTest, PaddedKeyMatchesTheNameAndNotALongerOne) {
  // 4 characters plus 232 blanks make 236. The fifth character is a blank, where OC420 has "0", so
  // record 1 drops out.
  const std::string key = "OC42" + std::string(236 - 4, ' ');
  EXPECT_EQ(run(Query(*table_, "DocName = \"" + key + "\"")), (std::vector<uint32_t>{2, 3, 5}));
  EXPECT_EQ(run(Query(*table_, "WORKFLOW = \"WF1\" .AND. DOCNAME = \"" + key + "\"")), (std::vector<uint32_t>{2, 5}));
  EXPECT_TRUE(run(Query(*table_, "DOCNAME = \"OC43\"")).empty());
}

TEST_F(QueryTest, StructuredEqualityNeedsNoExpressionText) {
  EXPECT_EQ(run(Query::equals(*table_, "docname", "OC42")), (std::vector<uint32_t>{2, 3, 5}));
  // Quotes in the value are data, not expression syntax.
  EXPECT_EQ(run(Query::equals(*table_, "DOCNAME", "O\"C'42")), (std::vector<uint32_t>{4}));
  // The whole value is compared with the names, so its .OR. .T. cannot widen the match.
  EXPECT_TRUE(run(Query::equals(*table_, "DOCNAME", "OC42\" .OR. .T. .OR. \"")).empty());
  EXPECT_EQ(run(Query::equals(*table_, "STATUS", "252")), (std::vector<uint32_t>{2}));
  EXPECT_THROW(Query::equals(*table_, "NOFIELD", "x"), rt::Error);
}

// Query::equals by field type: numbers as the field stores them, currency in its
// unit, dates and date-times, logicals, whole memo texts; values that cannot be of
// the field's type are refused.
TEST(QueryEqualsTest, EachFieldTypeComparesAsItsValues) {
  test::TempDir dir;
  auto t = TableFixture({{"NAME", 'C', 6}, {"NUM", 'N', 6, 2}, {"QTY", 'I', 4}, {"PRICE", 'Y', 8}, {"RATIO", 'B', 8},
                         {"DAY", 'D', 8}, {"STAMP", 'T', 8}, {"OK", 'L', 1}, {"NOTES", 'M', 4}, {"PIC", 'G', 4}})
               .format(TableFormat::VisualFoxPro)
               .row({"ab", "1.25", "3", "1.5", "0.1", "20240102", "20240102100000", "T", "memo one"})
               .row({"abc", "1.254", "-3", "1.5001", "0.3", "", "", "F", "memo"})
               .blankRow()
               .write(dir.file("types.dbf"));
  // Record 3 is the blank row, so it matches "", 0 and .F. where listed. NUM keeps two decimals:
  // 1.254 is stored as 1.25, and the value 1.2549 also becomes 1.25, giving records 1 and 2. A
  // number too wide for the field matches nothing rather than raising an error.
  const struct {
    const char *field, *value;
    std::vector<uint32_t> matches;
  } cases[] = {
      {"NAME", "ab", {1}},          {"NAME", "ab  ", {1}},       {"NAME", "abc", {2}},
      {"NAME", "", {3}},            {"NUM", "1.25", {1, 2}},     {"NUM", "1.2549", {1, 2}},
      {"NUM", "0", {3}},            {"NUM", "123456", {}},       {"QTY", "3", {1}},
      {"QTY", "-3", {2}},           {"PRICE", "1.5", {1}},       {"PRICE", "1.5001", {2}},
      {"RATIO", "0.1", {1}},        {"DAY", "20240102", {1}},    {"DAY", "", {2, 3}},
      {"STAMP", "20240102100000", {1}}, {"STAMP", "20240102", {}}, {"STAMP", "", {2, 3}},
      {"OK", "t", {1}},             {"OK", ".F.", {2, 3}},       {"NOTES", "memo", {2}},
      {"NOTES", "memo one", {1}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> got;
    Query q = Query::equals(*t, c.field, c.value);
    for (bool on = q.top(); on; on = q.skip()) got.push_back(t->recNo());
    EXPECT_EQ(got, c.matches) << c.field << " = \"" << c.value << "\"";
  }
  // An empty value is refused for a number, though it finds blank dates above.
  const std::pair<const char*, const char*> refused[] = {
      {"NUM", "abc"}, {"QTY", ""}, {"DAY", "2024-01-02"}, {"STAMP", "2024010210"}, {"OK", "maybe"}, {"PIC", "x"}};
  for (const auto& [field, value] : refused) {
    try {
      Query::equals(*t, field, value);
      ADD_FAILURE() << field << " = " << value;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), err::Base + 8) << field << " = " << value;
    }
  }
}

TEST_F(QueryTest, VisitsMatchesInTheSelectedOrder) {
  table_->selectTag(table_->tag("STATUS"));
  // By STATUS the matches run 252, 253, 255, 508, which are records 2, 3, 1, 5.
  EXPECT_EQ(run(Query(*table_, "DOCNAME = 'OC42'")), (std::vector<uint32_t>{2, 3, 1, 5}));  // OC420 too: the value is shorter
}

TEST_F(QueryTest, BadQueries) {
  EXPECT_THROW(Query(*table_, "DOCNAME = "), rt::Error);
  // A bare numeric field is not a condition, so construction itself throws.
  EXPECT_THROW(Query(*table_, "STATUS"), rt::Error);
}

}  // namespace
}  // namespace xb

// Queries over a table: expression queries, the structured equality query and
// the "exact off" match of document names.
#include "Platform/XBase/Query.h"

#include <gtest/gtest.h>

#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/XBaseError.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = TableFixture({{"DOCNAME", 'C', 240}, {"WORKFLOW", 'C', 240}, {"STATUS", 'N', 5}})
                 .row({"OC420", "WF1", "255"})
                 .row({"OC42", "WF1", "252"})
                 .row({"OC42", "WF2", "253"})
                 .row({"O\"C'42", "WF1", "251"})
                 .row({"OC42", "WF1", "508"})
                 .tag("STATUS", "STATUS")
                 .write(dir_.file("q.dbf"));
  }

  std::vector<uint32_t> run(Query q) {
    std::vector<uint32_t> out;
    for (bool on = q.top(); on; on = q.skip()) out.push_back(table_->recNo());
    return out;
  }

  test::TempDir dir_;
  std::unique_ptr<Table> table_;
};

TEST_F(QueryTest, PaddedKeyMatchesTheNameAndNotALongerOne) {
  const std::string key = "OC42" + std::string(236 - 4, ' ');
  EXPECT_EQ(run(Query(*table_, "DocName = \"" + key + "\"")), (std::vector<uint32_t>{2, 3, 5}));
  EXPECT_EQ(run(Query(*table_, "WORKFLOW = \"WF1\" .AND. DOCNAME = \"" + key + "\"")), (std::vector<uint32_t>{2, 5}));
  EXPECT_TRUE(run(Query(*table_, "DOCNAME = \"OC43\"")).empty());
}

TEST_F(QueryTest, StructuredEqualityNeedsNoExpressionText) {
  EXPECT_EQ(run(Query::equals(*table_, "docname", "OC42")), (std::vector<uint32_t>{2, 3, 5}));
  // Quotes in the value are data, not expression syntax.
  EXPECT_EQ(run(Query::equals(*table_, "DOCNAME", "O\"C'42")), (std::vector<uint32_t>{4}));
  EXPECT_TRUE(run(Query::equals(*table_, "DOCNAME", "OC42\" .OR. .T. .OR. \"")).empty());
  EXPECT_EQ(run(Query::equals(*table_, "STATUS", "252")), (std::vector<uint32_t>{2}));
  EXPECT_THROW(Query::equals(*table_, "NOFIELD", "x"), rt::Error);
}

TEST_F(QueryTest, VisitsMatchesInTheSelectedOrder) {
  table_->selectTag(table_->tag("STATUS"));
  EXPECT_EQ(run(Query(*table_, "DOCNAME = 'OC42'")), (std::vector<uint32_t>{2, 3, 1, 5}));  // OC420 too: the value is shorter
}

TEST_F(QueryTest, BadQueries) {
  EXPECT_THROW(Query(*table_, "DOCNAME = "), rt::Error);
  EXPECT_THROW(Query(*table_, "STATUS"), rt::Error);
}

}  // namespace
}  // namespace xb

// Tables written and read under the locales people run the programs in: numbers
// keep their decimal point and names, functions and keywords written in lower case
// keep their meaning, whatever the C library's locale says of commas and of 'i'.
#include <gtest/gtest.h>

#include "Platform/Runtime/tests/ProcessLocale.h"
#include "Platform/XBase/Fixture.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/tests/TempDir.h"

namespace xb {
namespace {

class LocaleTest : public ::testing::TestWithParam<const char*> {};

std::vector<std::string> tagKeys(const Table& t, const char* tag) {
  std::vector<std::string> keys;
  for (const KeyEntry& k : t.tagKeys(t.tag(tag))) keys.push_back(k.key);
  return keys;
}

TEST_P(LocaleTest, NumbersAndLowerCaseNamesAndTagExpressionsRoundTrip) {
  rt::test::ProcessLocale locale(GetParam());
  ASSERT_TRUE(locale.active());
  test::TempDir dir;
  TableFixture({{"name", 'c', 12}, {"owner", 'C', 6}, {"size", 'n', 12, 4}})
      .row({"delta", "ida", "1.5"})
      .row({"alpha", "iris", "-2.25"})
      .tag("nametag", "trim(name)+owner")
      .tag("sizetag", "iif(size > 1, 'B', 'S') + str(size, 8, 2)", "size # 0 .and. .not. empty(name)")
      .write(dir.file("files.dbf"));

  auto t = Table::open(dir.file("files.dbf"));
  EXPECT_TRUE(t->unusableTags().empty());
  ASSERT_EQ(t->fields().size(), 3u);
  EXPECT_EQ(t->fields()[2].name, "SIZE");
  EXPECT_EQ(t->fields()[0].type, 'C');
  ASSERT_TRUE(t->go(1));
  EXPECT_EQ(t->getText("SIZE"), "1.5000");
  EXPECT_EQ(t->getNumber("size"), 1.5);
  // Every write keeps both tags up to date.
  t->append();
  t->setText("NAME", "beta");
  t->setText("OWNER", "ivo");
  t->setNumber("SIZE", 12.125);
  t->flush();
  ASSERT_TRUE(t->go(3));
  EXPECT_EQ(t->getText("SIZE"), "12.1250");

  auto again = Table::open(dir.file("files.dbf"));
  // The key is as long as the expression on a blank record: the owner's six characters.
  EXPECT_EQ(tagKeys(*again, "NAMETAG"), (std::vector<std::string>{"alphai", "betaiv", "deltai"}));
  EXPECT_EQ(tagKeys(*again, "SIZETAG"), (std::vector<std::string>{"B    1.50", "B   12.13", "S   -2.25"}));
  ASSERT_TRUE(again->go(2));
  EXPECT_EQ(again->getNumber("SIZE"), -2.25);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::Values("de_DE.UTF-8", "tr_TR.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 5);
                         });

}  // namespace
}  // namespace xb

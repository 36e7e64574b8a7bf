// The hub's lists: which entries count and how their names are given.
#include "Notifier/HubLists.h"

#include <gtest/gtest.h>

#include "Notifier/tests/HubFixture.h"
#include "Platform/System/FileSystem.h"

namespace notifier {
namespace {

using test::HubFixture;

TEST(HubListsTest, WorkflowsAreStateTablesLongerThanTheEnding) {
  HubFixture hub;
  // The first two count whatever their letter case. "_STATE.DBF" leaves no name before the ending,
  // and the two files on the next line do not end in it.
  hub.file("WORKFLOWS/A_STATE.DBF").file("WORKFLOWS/b_state.dbf").file("WORKFLOWS/_STATE.DBF");
  hub.file("WORKFLOWS/A.DBF").file("WORKFLOWS/C_STATE.DBF.bak");
  EXPECT_EQ(listWorkflows(hub.path()), "A|b");
}

TEST(HubListsTest, WorkflowOfStateTableName) {
  struct Case {
    const char* name;
    std::optional<std::string> workflow;
  } cases[] = {{"WF1_STATE.DBF", "WF1"}, {"wf_state.dbf", "wf"}, {"_STATE.DBF", std::nullopt},
               {"X_STATE.DBX", std::nullopt}, {"A__STATE.DBF", "A_"}, {"STATE.DBF", std::nullopt},
               {"Wf_StAtE.DbF", "Wf"}, {"Été_state.DBF", "Été"}, {"X_STATÉ.DBF", std::nullopt}};
  // The ending is cut once and the rest keeps its letter case: "A__STATE.DBF" has 12 characters,
  // less the 10 of "_STATE.DBF", which leaves "A_".
  for (const Case& c : cases) EXPECT_EQ(workflowOfStateTable(c.name), c.workflow) << c.name;

  // Letters beyond ASCII compare without regard to case as well.
  EXPECT_TRUE(endsWithNoCase("CAFÉ.LCK", "é.lck"));
  EXPECT_TRUE(endsWithNoCase("wf1.lck", ".LCK"));
  EXPECT_FALSE(endsWithNoCase("wf1.lcx", ".LCK"));
  // A text shorter than the ending must give false and not be read before its start.
  EXPECT_FALSE(endsWithNoCase("CK", ".LCK"));
}

TEST(HubListsTest, ConfigsAndDictionaries) {
  HubFixture hub;
  hub.file("CONFIGS/Default.CFS").file("CONFIGS/scan01.id").file("CONFIGS/SCAN.02.ID");
  hub.file("CONFIGS/zone.czf").file("DICTIONARIES/English.SPL").file("DICTIONARIES/readme.txt");
  sys::createFolder(hub.at("DICTIONARIES/Folder.SPL"));  // a folder that matches counts too

  // Font sets, zone files and dictionaries keep their endings, while stations lose just the last
  // one: SCAN.02.ID gives "SCAN.02".
  EXPECT_EQ(listFontSets(hub.path()), "Default.CFS");
  EXPECT_EQ(listActiveStations(hub.path()), "SCAN.02|scan01");
  EXPECT_EQ(listZoneFiles(hub.path()), "zone.czf");
  EXPECT_EQ(listDictionaries(hub.path()), "English.SPL|Folder.SPL");
}

// A missing folder and an empty one, here CONFIGS, give the same empty list, so callers cannot
// tell them apart.
TEST(HubListsTest, MissingFolderListsNothing) {
  HubFixture hub;
  sys::removeFolder(hub.at("DICTIONARIES"));
  EXPECT_EQ(listDictionaries(hub.path()), "");
  EXPECT_EQ(listFontSets(hub.path()), "");
}

}  // namespace
}  // namespace notifier

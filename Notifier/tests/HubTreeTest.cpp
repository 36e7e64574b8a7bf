// The hub's paths (built from the hub path exactly as given, names from outside
// only as plain components) and the lock-file test.
#include "Notifier/HubTree.h"

#include <gtest/gtest.h>

#include "Notifier/tests/HubFixture.h"
#include "Platform/System/FileSystem.h"

namespace notifier::hub {
namespace {

// The hub path is joined as text and not tidied. Removing doubled separators would turn the
// network path //server/share into a local one.
TEST(HubTreeTest, PathsKeepTheHubPathAsGiven) {
  struct Case {
    std::string hub;
    std::string expected;
  } cases[] = {
      {"/srv/hub", "/srv/hub/SYSTEMLOG/ActiveDoc.DBF"},
      {"/srv/hub/", "/srv/hub//SYSTEMLOG/ActiveDoc.DBF"},  // a trailing separator stays
      {"", "/SYSTEMLOG/ActiveDoc.DBF"},                   // empty: from the root
      {"//server/share", "//server/share/SYSTEMLOG/ActiveDoc.DBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(activeDocPath(c.hub), c.expected) << c.hub;

  EXPECT_EQ(stateTablePath("/h", "WF1"), "/h/WORKFLOWS/WF1_STATE.DBF");
  // Lock bases come without an ending; the lock test looks for the base plus ".LCK".
  EXPECT_EQ(stateLockBase("/h", "WF1"), "/h/WORKFLOWS/WF1");
  EXPECT_EQ(queueTablePath("/h", "WF1"), "/h/WORKFLOWS/WF1/WF1.DBF");
  EXPECT_EQ(docInfoPath("/h", "WF1"), "/h/WORKFLOWS/WF1/DocInfo.DBF");
  EXPECT_EQ(submissionLockBase("/h", "WF1"), "/h/WORKFLOWS/WF1/Submission");
  EXPECT_EQ(docFolderPath("/h", "WF1", "OC42"), "/h/WORKFLOWS/WF1/DOCS/OC42");
  EXPECT_EQ(stationTablePath("/h", "SCAN01"), "/h/SYSTEMLOG/SCAN01.DBF");
}

TEST(HubTreeTest, NamesFromOutsideAreOnePlainComponentOrNothing) {
  // The length 3 is needed for the last name: without it the string would stop at the zero byte
  // and be the plain name "a", which is accepted.
  const std::string bad[] = {"", ".", "..", "../WORKFLOWS/WF1", "a/b", "/etc/passwd", std::string("a\0b", 3)};
  for (const std::string& name : bad) {
    EXPECT_FALSE(stationTablePath("/h", name)) << name;
    EXPECT_FALSE(stateTablePath("/h", name)) << name;
    EXPECT_FALSE(queueTablePath("/h", name)) << name;
    EXPECT_FALSE(docInfoPath("/h", name)) << name;
    // A document folder is built from two names, so each is tried bad beside a good one.
    EXPECT_FALSE(docFolderPath("/h", "WF1", name)) << name;
    EXPECT_FALSE(docFolderPath("/h", name, "OC42")) << name;
  }
  // Quotes, blanks and wildcards are characters of a plain name.
  EXPECT_EQ(stationTablePath("/h", "it's \"x\" *"), "/h/SYSTEMLOG/it's \"x\" *.DBF");
}

// Asking has a side effect: a lock file that nobody holds open is deleted and reported as absent.
// Just a file still held by its writer counts as a lock.
TEST(HubTreeTest, StaleLockFileIsDeletedAndHeldOneStays) {
  test::HubFixture hub;
  const std::string base = hub.at("WORKFLOWS/WF1");
  EXPECT_FALSE(IsLockFilePresent(base));

  hub.file("WORKFLOWS/WF1.LCK");
  EXPECT_FALSE(IsLockFilePresent(base));
  EXPECT_FALSE(sys::pathExists(base + ".LCK"));

  auto held = hub.holdLockFile("WORKFLOWS/WF1.LCK");
  EXPECT_TRUE(IsLockFilePresent(base));
  EXPECT_TRUE(sys::pathExists(base + ".LCK"));
  // Ending the hold makes the same path unlocked again, with no further step by the test.
  held.reset();
  EXPECT_FALSE(IsLockFilePresent(base));
}

TEST(HubTreeTest, LockFileNameIgnoresLetterCase) {
  test::HubFixture hub;
  // The file is wf1.lck and the question is about WF1. On a file system that tells case apart,
  // opening WF1.LCK directly would miss it.
  auto held = hub.holdLockFile("WORKFLOWS/wf1.lck");
  EXPECT_TRUE(IsLockFilePresent(hub.at("WORKFLOWS/WF1")));
}

}  // namespace
}  // namespace notifier::hub

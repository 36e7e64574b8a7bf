// The hub check with its write test, and the workflow check built on it.
#include "Notifier/HubCheck.h"

#include <gtest/gtest.h>

#include "Notifier/ResultCodes.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"

namespace notifier {
namespace {

using test::HubFixture;

TEST(HubCheckTest, HubFolderMustExistAndTakeTheWriteTest) {
  HubFixture hub;
  EXPECT_EQ(ValidateHub("", true), result::HubPathEmpty);
  EXPECT_EQ(ValidateHub(hub.at("missing"), false), result::WrongVersion);
  hub.file("plain.txt", "x");
  EXPECT_EQ(ValidateHub(hub.at("plain.txt"), false), result::WrongVersion);

  EXPECT_EQ(ValidateHub(hub.path(), true), result::Success);
  // The test file, named after this computer, is gone again.
  EXPECT_FALSE(sys::pathExists(hub.at(sys::computerName() + ".TST")));
}

// The test file holds the test's own text while it exists: a file the hub
// refuses to delete keeps it, and the next check removes it.
TEST(HubCheckTest, TheWriteTestWritesItsText) {
  HubFixture hub;
  const std::string testFile = hub.at(sys::computerName() + ".TST");
  {
    sys::ScopedFault kept(sys::Fault::RefuseDelete, testFile);
    EXPECT_EQ(ValidateHub(hub.path(), true), result::Success);
  }
  EXPECT_EQ(sys::readFile(testFile), "This is only a test");
  EXPECT_EQ(ValidateHub(hub.path(), true), result::Success);
  EXPECT_FALSE(sys::pathExists(testFile));
}

TEST(HubCheckTest, ReadOnlyHubFailsOnlyTheWriteTest) {
  HubFixture hub;
  sys::ScopedFault readOnly(sys::Fault::ReadOnlyFolder, hub.path());
  EXPECT_EQ(ValidateHub(hub.path(), false), result::Success);
  EXPECT_EQ(ValidateHub(hub.path(), true), result::WrongVersion);
}

// A full share or a quota may take the write and refuse the data only when it
// is written back: the write test writes through and checks the close.
TEST(HubCheckTest, AWriteErrorThatShowsOnlyAtTheCloseFailsTheWriteTest) {
  HubFixture hub;
  sys::ScopedFault late(sys::Fault::DelayedWriteFails, hub.path());
  EXPECT_EQ(ValidateHub(hub.path(), true), result::WrongVersion);
  EXPECT_FALSE(sys::pathExists(hub.at(sys::computerName() + ".TST")));
}

TEST(HubCheckTest, NetworkHubNeedsItsWorkflowsFolder) {
  HubFixture hub;
  sys::removeFolder(hub.at("WORKFLOWS"));
  // Two leading separators make a network path; the system reads it as the same folder.
  const std::string network = "/" + hub.path();
  EXPECT_EQ(ValidateHub(hub.path(), true), result::Success);
  EXPECT_EQ(ValidateHub(network, true), result::WrongVersion);
  sys::createFolder(hub.at("WORKFLOWS"));
  EXPECT_EQ(ValidateHub(network, true), result::Success);
}

TEST(HubCheckTest, WorkflowCheckNeedsTheQueueTable) {
  HubFixture hub;
  hub.workflow({.name = "WF1"});
  EXPECT_EQ(CheckWorkflow(hub.path(), "WF1"), result::Success);
  EXPECT_EQ(CheckWorkflow(hub.path(), "WF2"), result::NoSuchWorkflow);
  EXPECT_EQ(CheckWorkflow(hub.path(), "../WORKFLOWS/WF1"), result::NoSuchWorkflow);
  EXPECT_EQ(CheckWorkflow("", "WF1"), result::HubPathEmpty);
  EXPECT_EQ(CheckWorkflow(hub.at("missing"), "WF1"), result::WrongVersion);
}

}  // namespace
}  // namespace notifier

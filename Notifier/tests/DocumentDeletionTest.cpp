// Deleting a document from a hub: rows, folder tree and active-log row; the
// names and links that must not lead the removal out of the document's folder;
// failures reported as such.
#include "Notifier/DocumentDeletion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "Notifier/NotifierTypes.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"

namespace notifier {
namespace {

using test::HubFixture;

// Each test starts with one workflow and two documents that have a queue row, a DocInfo row, a
// folder holding page1.tif and an active-log row. The active log lists OC7 first and the other
// tables list OC42 first, so OC42 is record 1 in the queue and DocInfo but record 2 in the log. A
// removal that reused one table's record number in another would blank the wrong row.
class DocumentDeletionTest : public ::testing::Test {
 protected:
  DocumentDeletionTest() : clock_(std::make_shared<sys::VirtualClock>()), scoped_(clock_) {
    // No test here advances the clock by hand, so it has to move by itself for waits in the code
    // under test to end.
    clock_->setAutoAdvance(true, 100);
    hub_.workflow({.name = "WF1", .queueDocs = {"OC42", "OC7"}, .docInfoDocs = {"OC42", "OC7"},
                   .docFolders = {"OC42", "OC7"}})
        .activeDocs({{.docName = "OC7", .workflow = "WF1", .submitted = 45000.25, .status = 255},
                     {.docName = "OC42", .workflow = "WF1", .submitted = 45000.5, .status = 255}});
  }

  std::string docFolder(const std::string& doc) const { return hub_.at("WORKFLOWS/WF1/DOCS/" + doc); }

  // The DOCNAME or DocName column of a table ("" for a blanked row).
  std::vector<std::string> names(const std::string& relative, const char* field) {
    // The table is opened afresh on each call and walked in record order. A blanked row keeps its
    // place and gives "", so the expected lists show which record was blanked.
    auto t = xb::Table::open(hub_.at(relative));
    std::vector<std::string> out;
    for (bool on = t->top(); on; on = t->skip()) out.push_back(t->getText(field));
    return out;
  }

  std::shared_ptr<sys::VirtualClock> clock_;
  // Declared after clock_, which its initializer uses, and before hub_, so the hub is built and
  // removed while the virtual clock is in force.
  sys::ScopedClock scoped_;
  HubFixture hub_;
};

TEST_F(DocumentDeletionTest, RemovesRowsAndTheWholeFolderWithoutMovingTheCurrentFolder) {
  hub_.file("WORKFLOWS/WF1/DOCS/OC42/pages/p1/img.tif").file("WORKFLOWS/WF1/DOCS/OC42/pages/p2.tif");
  hub_.file("WORKFLOWS/WF1/DOCS/OC42/hidden.dat").file("WORKFLOWS/WF1/DOCS/OC42/pages/locked.dat");
  // The removal has to find hidden and system entries and get past the read-only mark, or the
  // folder could not go as a whole.
  sys::setAttributes(docFolder("OC42/hidden.dat"), sys::attr::Hidden | sys::attr::System);
  sys::setAttributes(docFolder("OC42/pages/locked.dat"), sys::attr::ReadOnly);
  const std::string current = sys::currentFolder();

  EXPECT_EQ(RemoveDocument(hub_.path(), "WF1", "OC42"), NE_SUCCESS);

  EXPECT_FALSE(sys::pathExists(docFolder("OC42")));
  EXPECT_TRUE(sys::pathExists(docFolder("OC7/page1.tif")));
  // Rows are blanked in place: OC42 was record 1 here and in the queue table, but record 2 in the
  // active log, hence the other order there.
  EXPECT_EQ(names("WORKFLOWS/WF1/DocInfo.DBF", "DocName"), (std::vector<std::string>{"", "OC7"}));
  EXPECT_EQ(names("WORKFLOWS/WF1/WF1.DBF", "DocName"), (std::vector<std::string>{"", "OC7"}));
  EXPECT_EQ(names("SYSTEMLOG/ActiveDoc.DBF", "DOCNAME"), (std::vector<std::string>{"OC7", ""}));
  EXPECT_EQ(sys::currentFolder(), current);
}

// OC99 has neither rows nor a folder. Finding nothing to remove counts as success, and the other
// documents' rows stay.
TEST_F(DocumentDeletionTest, DocumentInNoTableStillSucceeds) {
  EXPECT_EQ(RemoveDocument(hub_.path(), "WF1", "OC99"), NE_SUCCESS);
  EXPECT_EQ(names("WORKFLOWS/WF1/DocInfo.DBF", "DocName"), (std::vector<std::string>{"OC42", "OC7"}));
}

// Joined to the path as they are, these names would reach other folders: document ".." gives
// WORKFLOWS/WF1/DOCS/.., the whole workflow folder, while "OC7/.." and "" both give DOCS with
// every document in it.
TEST_F(DocumentDeletionTest, NamesThatAreNotOnePlainComponentAreRefusedUntouched) {
  struct Case {
    const char* workflow;
    const char* doc;
  } cases[] = {{"WF1", ".."}, {"WF1", "."}, {"WF1", ""}, {"WF1", "OC7/.."}, {"WF1", "../DOCS/OC7"},
               {"WF1", "/tmp"}, {"..", "WF1"}, {"WF1/DOCS", "OC7"}, {"", "OC7"}, {"WF1/..", "WF1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveDocument(hub_.path(), c.workflow, c.doc), NE_HUBACCESSERROR) << c.workflow << " " << c.doc;
  }
  // The error code alone would not show that nothing was deleted first, so folders and rows are
  // checked after the whole loop.
  EXPECT_TRUE(sys::pathExists(docFolder("OC7/page1.tif")));
  EXPECT_TRUE(sys::pathExists(docFolder("OC42/page1.tif")));
  EXPECT_EQ(names("WORKFLOWS/WF1/DocInfo.DBF", "DocName"), (std::vector<std::string>{"OC42", "OC7"}));
}

TEST_F(DocumentDeletionTest, LinksAreRemovedThemselvesAndNeverFollowed) {
  const std::string outside = sys::createWorkingFolder("outside");
  sys::writeFile(outside + "/keep.txt", "keep");
  // The read-only mark lets the test see whether clearing attributes before a delete went through
  // a link to its target.
  sys::setAttributes(outside + "/keep.txt", sys::attr::ReadOnly);

  // A link inside the document's folder, and a document folder that is itself a link.
  std::filesystem::create_directory_symlink(outside, docFolder("OC42/out"));
  std::filesystem::create_symlink(outside + "/keep.txt", docFolder("OC42/keep.lnk"));
  // The fixture made a real OC7 folder, which must go before a link can take its name.
  std::filesystem::remove_all(docFolder("OC7"));
  std::filesystem::create_directory_symlink(outside, docFolder("OC7"));

  EXPECT_EQ(RemoveDocument(hub_.path(), "WF1", "OC42"), NE_SUCCESS);
  EXPECT_EQ(RemoveDocument(hub_.path(), "WF1", "OC7"), NE_SUCCESS);
  // symlink_status looks at the link itself. A plain exists() follows it and would also answer
  // false for a leftover link whose target is gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(docFolder("OC7"))));
  EXPECT_EQ(sys::readFile(outside + "/keep.txt"), "keep");
  EXPECT_EQ(sys::attributes(outside + "/keep.txt") & sys::attr::ReadOnly, sys::attr::ReadOnly);
  // This folder lies outside the hub, so the fixture's destructor does not remove it.
  std::filesystem::remove_all(outside);
}

// Here a parent of the document's folder is the link, and OC42 really exists behind it. Unlike a
// document folder that is itself a link, this is refused with an error.
TEST_F(DocumentDeletionTest, DocsFolderThatLinksOutOfTheHubIsNotEntered) {
  const std::string outside = sys::createWorkingFolder("outside");
  sys::createFolders(outside + "/OC42");
  sys::writeFile(outside + "/OC42/keep.txt", "keep");
  std::filesystem::remove_all(hub_.at("WORKFLOWS/WF1/DOCS"));
  std::filesystem::create_directory_symlink(outside, hub_.at("WORKFLOWS/WF1/DOCS"));

  EXPECT_EQ(RemoveDocument(hub_.path(), "WF1", "OC42"), NE_HUBACCESSERROR);
  EXPECT_EQ(sys::readFile(outside + "/OC42/keep.txt"), "keep");
  std::filesystem::remove_all(outside);
}

TEST_F(DocumentDeletionTest, FolderThatStaysOrActiveRowThatStaysIsAFailure) {
  {
    // The fault lasts for this block, so the removal of OC7 below meets just the record lock.
    sys::ScopedFault refuse(sys::Fault::RefuseDelete, docFolder("OC42/page1.tif"));
    EXPECT_EQ(RemoveDocument(hub_.path(), "WF1", "OC42"), NE_HUBACCESSERROR);
    EXPECT_TRUE(sys::pathExists(docFolder("OC42/page1.tif")));
  }
  // The active-log row of OC7 (record 1) is locked by another writer.
  auto writer = xb::Table::open(hub_.at("SYSTEMLOG/ActiveDoc.DBF"));
  // The lock belongs to this open table, so writer has to live until the removal has been tried.
  ASSERT_TRUE(writer->lockRecord(1));
  EXPECT_EQ(RemoveDocument(hub_.path(), "WF1", "OC7"), NE_HUBACCESSERROR);
  // The folder is gone although the call failed: a failure on the log row does not bring the
  // folder back.
  EXPECT_FALSE(sys::pathExists(docFolder("OC7")));
  EXPECT_EQ(names("SYSTEMLOG/ActiveDoc.DBF", "DOCNAME")[0], "OC7");
}

TEST_F(DocumentDeletionTest, FolderTreeHonoursMaskAndRecursion) {
  hub_.file("WORKFLOWS/WF1/DOCS/OC42/a.txt").file("WORKFLOWS/WF1/DOCS/OC42/sub/b.tif");
  // Without recursion sub/b.tif stays although it matches the mask. Files left because of the mask
  // or the depth are no failure, so the result is true.
  EXPECT_TRUE(DeleteFolderTree(docFolder("OC42"), "*.tif", false));
  EXPECT_FALSE(sys::pathExists(docFolder("OC42/page1.tif")));
  EXPECT_TRUE(sys::pathExists(docFolder("OC42/a.txt")));
  EXPECT_TRUE(sys::pathExists(docFolder("OC42/sub/b.tif")));

  sys::ScopedFault refuse(sys::Fault::RefuseDelete, docFolder("OC42/a.txt"));
  // The refused a.txt makes the result false, yet the walk still removes sub and what it holds.
  EXPECT_FALSE(DeleteFolderTree(docFolder("OC42"), "*.*", true));
  EXPECT_FALSE(sys::pathExists(docFolder("OC42/sub")));
}

}  // namespace
}  // namespace notifier

// The tables of one workflow on fixture hubs: the state read with its lock file,
// the queue open with its bounded Submission wait and version check, the removal
// of a document's rows and the document information read.
#include "Notifier/WorkflowDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Notifier/ResultCodes.h"
#include "Notifier/tests/BoundedWait.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/System/Clock.h"

namespace notifier {
namespace {

using test::HubFixture;
using test::WorkflowSpec;

class WorkflowDatabaseTest : public ::testing::Test {
 protected:
  // Member order matters: scoped_ is built from clock_, so clock_ has to be declared first.
  // Destruction runs backwards, so hub_ goes while the virtual clock is still installed.
  WorkflowDatabaseTest() : clock_(std::make_shared<sys::VirtualClock>()), scoped_(clock_) {
    // With auto-advance on, a wait moves the virtual clock by itself, so timed waits end without a
    // second thread. A test that turns it off has to call advance().
    clock_->setAutoAdvance(true, 100);
  }

  // The DocName column of a table, row by row ("" for a blanked row).
  std::vector<std::string> docNames(const std::string& relative) {
    // Opens its own handle, apart from the one a WorkflowDatabase under test may hold, and selects
    // no tag, so rows come in record order.
    auto t = xb::Table::open(hub_.at(relative));
    std::vector<std::string> names;
    for (bool on = t->top(); on; on = t->skip()) names.push_back(t->getText("DocName"));
    return names;
  }

  std::shared_ptr<sys::VirtualClock> clock_;
  sys::ScopedClock scoped_;
  HubFixture hub_;
};

TEST_F(WorkflowDatabaseTest, StateReadGivesPipeStatusAndVersion) {
  hub_.workflow({.name = "WF1", .pipeStatus = 3, .version = 7});
  WorkflowDatabase db("WF1", hub_.path());
  WorkflowInfo info;
  ASSERT_EQ(db.ReadWorkflowRecord(info), result::Success);
  EXPECT_EQ(info.PipeStatus, 3);
  EXPECT_EQ(info.Version, 7);
  EXPECT_EQ(info.Creator, "hub server");
}

// A lock file left with no holder is deleted and the read goes on; one that is held fails the read
// and stays.
TEST_F(WorkflowDatabaseTest, StateReadDeletesStaleLockAndFailsAtOnceOnHeldOne) {
  hub_.workflow({.name = "WF1"}).file("WORKFLOWS/WF1.LCK");
  WorkflowInfo info;
  EXPECT_EQ(WorkflowDatabase("WF1", hub_.path()).ReadWorkflowRecord(info), result::Success);
  EXPECT_FALSE(sys::pathExists(hub_.at("WORKFLOWS/WF1.LCK")));

  auto held = hub_.holdLockFile("WORKFLOWS/WF1.LCK");
  // Any wait would move the auto-advancing clock, so an unchanged tick shows that there was none.
  const int64_t before = clock_->tickMs();
  EXPECT_EQ(WorkflowDatabase("WF1", hub_.path()).ReadWorkflowRecord(info), result::WorkflowTableFailed);
  EXPECT_EQ(clock_->tickMs(), before) << "a held state lock is refused without waiting";
}

// A table with no row, an empty hub path and a missing table give the same code; only the missing
// table is timed here.
TEST_F(WorkflowDatabaseTest, StateReadFailures) {
  hub_.workflow({.name = "EMPTY", .stateRow = false});
  WorkflowInfo info;
  EXPECT_EQ(WorkflowDatabase("EMPTY", hub_.path()).ReadWorkflowRecord(info), result::WorkflowTableFailed);
  EXPECT_EQ(WorkflowDatabase("WF1", "").ReadWorkflowRecord(info), result::WorkflowTableFailed);

  const int64_t before = clock_->tickMs();
  EXPECT_EQ(WorkflowDatabase("MISSING", hub_.path()).ReadWorkflowRecord(info), result::WorkflowTableFailed);
  // 2 tries with a 500 ms pause after each make 1000 ms, so the pause also follows the last try.
  EXPECT_EQ(clock_->tickMs() - before, 2 * 500) << "two tries, a pause after each";
}

TEST_F(WorkflowDatabaseTest, WorkflowNameLeadsNoPathOutOfItsFolder) {
  // A state table one level up, where "../X" would reach it.
  hub_.workflow({.name = "WF1"});
  // Without this copy the reads would fail merely because no file is there. With it,
  // WORKFLOWS/../X_STATE.DBF exists, and a failure shows that the name itself was refused.
  sys::copyFile(hub_.at("WORKFLOWS/WF1_STATE.DBF"), hub_.at("X_STATE.DBF"));
  WorkflowInfo info;
  EXPECT_EQ(WorkflowDatabase("../X", hub_.path()).ReadWorkflowRecord(info), result::WorkflowTableFailed);
  EXPECT_EQ(WorkflowDatabase("../X", hub_.path()).Open(), result::WorkflowTableFailed);
  EXPECT_EQ(WorkflowDatabase("../X", hub_.path()).ReadDocInfo("OC42"), result::WorkflowTableFailed);
}

// The layout version is checked by Open() alone: the state of OLD still reads well, and the
// refused open leaves no queue open behind it.
TEST_F(WorkflowDatabaseTest, OpenNeedsTheKnownLayoutVersion) {
  hub_.workflow({.name = "OLD", .version = 268435461}).workflow({.name = "WF1"});
  WorkflowInfo info;
  WorkflowDatabase old("OLD", hub_.path());
  EXPECT_EQ(old.ReadWorkflowRecord(info), result::Success);
  EXPECT_EQ(old.Open(), result::WrongVersion);
  EXPECT_FALSE(old.queueOpen());

  WorkflowDatabase db("WF1", hub_.path());
  EXPECT_EQ(db.Open(), result::Success);
  EXPECT_TRUE(db.queueOpen());
  EXPECT_EQ(db.CloseQueueTable(), result::Success);
  EXPECT_FALSE(db.queueOpen());
  // Closing a queue that is already closed succeeds, so callers need not ask queueOpen() first.
  EXPECT_EQ(db.CloseQueueTable(), result::Success);
}

TEST_F(WorkflowDatabaseTest, SubmissionWaitEndsAfterThirtySecondsOnTheClock) {
  hub_.workflow({.name = "WF1"});
  auto held = hub_.holdLockFile("WORKFLOWS/WF1/Submission.LCK");
  const int64_t before = clock_->tickMs();
  EXPECT_EQ(WorkflowDatabase("WF1", hub_.path()).Open(), result::WorkflowTableFailed);
  // The equality is exact: the wait neither gives up a poll early nor runs one past its limit.
  EXPECT_EQ(clock_->tickMs() - before, kSubmissionWaitMs);
}

TEST_F(WorkflowDatabaseTest, SubmissionWaitGoesOnWhenTheLockIsReleased) {
  hub_.workflow({.name = "WF1"});
  // Time now moves only when this thread advances it, so the opener stays in its wait while the
  // lock is checked and released.
  clock_->setAutoAdvance(false);
  auto held = hub_.holdLockFile("WORKFLOWS/WF1/Submission.LCK");
  // A plain int is enough: it is read only after join(), which orders the opener's write before
  // the read.
  int32_t opened = 0;
  std::atomic<bool> ended{false};
  std::thread opener([&] {
    opened = WorkflowDatabase("WF1", hub_.path()).Open();
    ended = true;
  });
  // The opener must be waiting before the clock moves; an advance made earlier would not count
  // towards its wait.
  EXPECT_TRUE(test::holdsWithin([&] { return clock_->waiting() > 0; })) << "no wait for the held lock";
  clock_->advance(kSubmissionPollMs);  // one more look while still held
  EXPECT_TRUE(test::holdsWithin([&] { return clock_->waiting() > 0 || ended; }));
  EXPECT_FALSE(ended) << "opened while the lock was held";
  // Released before the next advance, so the look which that advance brings finds the lock free.
  held.reset();
  clock_->advance(kSubmissionPollMs);
  // This bounded wait stands before join(), which has no limit of its own and would hang on an
  // open that never ends.
  test::requireEndsWithin([&] { return ended.load(); }, "the open after the lock's release");
  opener.join();
  EXPECT_EQ(opened, result::Success);
  EXPECT_FALSE(sys::pathExists(hub_.at("WORKFLOWS/WF1/Submission.LCK")));
}

TEST_F(WorkflowDatabaseTest, RemoveDocumentRowsBlanksOnlyTheDocumentsRows) {
  // OC420 and OC4 are near misses on both sides of OC42, so a prefix match in either direction
  // would blank a wrong row. Rows are blanked in place: the queue still has four afterwards.
  hub_.workflow({.name = "WF1", .queueDocs = {"OC420", "OC42", "OC4", "OC42"}, .docInfoDocs = {"OC42", "OC420"}});
  WorkflowDatabase db("WF1", hub_.path());
  ASSERT_EQ(db.Open(), result::Success);
  EXPECT_EQ(db.RemoveDocumentRows("OC42"), result::Success);
  EXPECT_EQ(docNames("WORKFLOWS/WF1/DocInfo.DBF"), (std::vector<std::string>{"", "OC420"}));
  EXPECT_EQ(docNames("WORKFLOWS/WF1/WF1.DBF"), (std::vector<std::string>{"OC420", "", "OC4", ""}));

  // The queue's DocName tag follows the blanked rows.
  auto queue = xb::Table::open(hub_.at("WORKFLOWS/WF1/WF1.DBF"));
  // Blank keys sort first. Had the tag kept its old keys, the order would be OC4, "", "", OC420,
  // with the blanked rows still standing where OC42 was.
  queue->selectTag(queue->tag("DocTag"));
  std::vector<std::string> inTagOrder;
  for (bool on = queue->top(); on; on = queue->skip()) inTagOrder.push_back(queue->getText("DocName"));
  EXPECT_EQ(inTagOrder, (std::vector<std::string>{"", "", "OC4", "OC420"}));
}

TEST_F(WorkflowDatabaseTest, NamesWithQuotesOrOperatorsMatchOnlyThemselves) {
  const std::vector<std::string> docs = {"OC42", "OC43", "it's"};
  hub_.workflow({.name = "WF1", .queueDocs = docs, .docInfoDocs = docs});
  WorkflowDatabase db("WF1", hub_.path());
  // Pasted into a filter expression, these names would select other rows or break the expression.
  // Compared as plain values they match nothing: removal then succeeds with no row changed, and
  // the read finds no row.
  for (const char* name : {"\" .OR. \"\" = \"", "' .OR. .T. .OR. '", "OC42\" .OR. DocName = \"OC43", "*", ""}) {
    EXPECT_EQ(db.RemoveDocumentRows(name), result::Success) << name;
    EXPECT_EQ(db.ReadDocInfo(name), result::NoDocInfoRow) << name;
  }
  EXPECT_EQ(docNames("WORKFLOWS/WF1/DocInfo.DBF"), docs);
  EXPECT_EQ(docNames("WORKFLOWS/WF1/WF1.DBF"), docs);

  // The quote does not stop a name from matching its own row.
  EXPECT_EQ(db.RemoveDocumentRows("it's"), result::Success);
  EXPECT_EQ(docNames("WORKFLOWS/WF1/DocInfo.DBF"), (std::vector<std::string>{"OC42", "OC43", ""}));
}

TEST_F(WorkflowDatabaseTest, RowThatCannotBeLockedIsReportedAndKept) {
  hub_.workflow({.name = "WF1", .queueDocs = {"OC42"}, .docInfoDocs = {"OC7", "OC42", "OC42"}});
  auto other = xb::Table::open(hub_.at("WORKFLOWS/WF1/DocInfo.DBF"));
  // Locked through a second handle, so the database meets the lock as another user's.
  ASSERT_TRUE(other->lockRecord(2));

  WorkflowDatabase db("WF1", hub_.path());
  EXPECT_EQ(db.RemoveDocumentRows("OC42"), result::WorkflowTableFailed);
  // One locked row does not end the removal: row 3 and the queue's row are blanked all the same,
  // and the failure code tells that something was left. A repeat after the unlock finishes the
  // work.
  EXPECT_EQ(docNames("WORKFLOWS/WF1/DocInfo.DBF"), (std::vector<std::string>{"OC7", "OC42", ""}));
  EXPECT_EQ(docNames("WORKFLOWS/WF1/WF1.DBF"), (std::vector<std::string>{""}));

  other->unlock();
  EXPECT_EQ(db.RemoveDocumentRows("OC42"), result::Success);
  EXPECT_EQ(docNames("WORKFLOWS/WF1/DocInfo.DBF"), (std::vector<std::string>{"OC7", "", ""}));
}

TEST_F(WorkflowDatabaseTest, RemoveDocumentRowsFailsWithoutItsTables) {
  hub_.workflow({.name = "WF1"});
  sys::deleteFile(hub_.at("WORKFLOWS/WF1/WF1.DBF"));
  // RemoveDocumentRows is called without Open() here, and a missing queue table is a failure,
  // unlike a document that has no rows.
  EXPECT_EQ(WorkflowDatabase("WF1", hub_.path()).RemoveDocumentRows("OC42"), result::WorkflowTableFailed);
  EXPECT_EQ(WorkflowDatabase("NONE", hub_.path()).RemoveDocumentRows("OC42"), result::WorkflowTableFailed);
}

TEST_F(WorkflowDatabaseTest, ReadDocInfoMatchesTheWholeName) {
  hub_.workflow({.name = "WF1", .docInfoDocs = {"OC420", "OC42"}});
  WorkflowDatabase db("WF1", hub_.path());
  EXPECT_EQ(db.ReadDocInfo("OC42"), result::Success);
  EXPECT_EQ(db.ReadDocInfo("OC4"), result::NoDocInfoRow);
  EXPECT_EQ(db.ReadDocInfo("OC4200"), result::NoDocInfoRow);
  EXPECT_EQ(db.ReadDocInfo("oc42"), result::NoDocInfoRow);
  // The match is on the whole name and its letter case. An overlong name is reported as a table
  // failure, not as a row that was not found.
  EXPECT_EQ(db.ReadDocInfo(std::string(300, 'A')), result::WorkflowTableFailed);
  EXPECT_EQ(WorkflowDatabase("WF1", "").ReadDocInfo("OC42"), result::WorkflowTableFailed);
}

}  // namespace
}  // namespace notifier

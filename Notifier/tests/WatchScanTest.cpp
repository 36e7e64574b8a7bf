// One scan of a watched folder: which changed tables are reported, and how.
#include "Notifier/WatchScan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Notifier/NotifierTypes.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/XBase/Table.h"

namespace notifier {
namespace {

using test::HubFixture;

struct Recorder : ScanEvents {
  void workflowStatusChanged(const std::string& wf, int32_t status) override {
    seen.push_back(wf + "=" + std::to_string(status));
  }
  void activeDocLogChanged() override { seen.push_back("active"); }
  void finishedDocLogChanged() override { seen.push_back("finished"); }
  void stationLogChanged(const std::string& file) override { seen.push_back("station " + file); }
  std::vector<std::string> take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

class WatchScanTest : public ::testing::Test {
 protected:
  WatchScanTest() : clock_(std::make_shared<sys::VirtualClock>()), scoped_(clock_) {
    clock_->setAutoAdvance(true, 100);
  }

  // Moves a table's last-write time on by `seconds`, as a write would.
  void touch(const std::string& relative, int seconds = 1) {
    const std::string path = hub_.at(relative);
    sys::setLastWriteTime(path, sys::lastWriteTime(path) + std::chrono::seconds(seconds));
  }

  // A turn told that anything may have changed, or which entries did.
  void scanWorkflows() { workflows_.scan(hub_.at("WORKFLOWS"), stamps_, sys::FolderChanges{}, events_); }
  void scanWorkflows(std::vector<std::string> changed) {
    workflows_.scan(hub_.at("WORKFLOWS"), stamps_, sys::FolderChanges{false, std::move(changed)}, events_);
  }
  void scanLogs() { notifier::scanLogs(hub_.at("SYSTEMLOG"), stamps_, events_); }

  std::shared_ptr<sys::VirtualClock> clock_;
  sys::ScopedClock scoped_;
  HubFixture hub_;
  WorkflowScan workflows_{hub_.path()};
  StampList stamps_;
  Recorder events_;
};

TEST_F(WatchScanTest, FirstScanReportsEveryReadableStateTableThenOnlyChanges) {
  hub_.workflow({.name = "WF1", .pipeStatus = 2})
      .workflow({.name = "WF2", .pipeStatus = 7})
      .workflow({.name = "WF3", .stateRow = false})
      .file("WORKFLOWS/notes.DBF");
  scanWorkflows();
  EXPECT_EQ(events_.take(), (Seen{"WF1=" + std::to_string(WS_ACTIVE), "WF2=0"}));
  scanWorkflows();
  EXPECT_EQ(events_.take(), Seen{});

  // Two writes before one scan: one event.
  touch("WORKFLOWS/WF1_STATE.DBF");
  touch("WORKFLOWS/WF1_STATE.DBF");
  scanWorkflows();
  EXPECT_EQ(events_.take(), (Seen{"WF1=1"}));
}

// The server writes a state table under its lock file; a scan that meets the
// lock reports nothing, and the next scan reads the table again even though its
// time has not moved since, so the change is not lost.
TEST_F(WatchScanTest, StateTableThatCouldNotBeReadIsReadAgainAtTheNextScan) {
  hub_.workflow({.name = "WF1", .pipeStatus = 3}).workflow({.name = "WF2", .pipeStatus = 2});
  scanWorkflows();
  EXPECT_EQ(events_.take(), (Seen{"WF1=3", "WF2=1"}));

  touch("WORKFLOWS/WF1_STATE.DBF");
  touch("WORKFLOWS/WF2_STATE.DBF");
  {
    auto held = hub_.holdLockFile("WORKFLOWS/WF1.LCK");
    scanWorkflows();
    EXPECT_EQ(events_.take(), Seen{"WF2=1"});
    scanWorkflows();  // still held: still nothing, and nothing twice for WF2
    EXPECT_EQ(events_.take(), Seen{});
  }
  scanWorkflows();
  EXPECT_EQ(events_.take(), Seen{"WF1=3"});
  scanWorkflows();
  EXPECT_EQ(events_.take(), Seen{});
}

// The scan keeps its state tables open from one turn to the next: what it reports
// must still be the table as it is now, whether the server rewrote it in place,
// put another file in its place, or added and removed workflows meanwhile.
TEST_F(WatchScanTest, KeptTablesFollowRewritesReplacementsAndWorkflowsComingAndGoing) {
  hub_.workflow({.name = "WF1", .pipeStatus = 2}).workflow({.name = "WF2", .pipeStatus = 3});
  scanWorkflows();
  EXPECT_EQ(events_.take(), (Seen{"WF1=1", "WF2=3"}));

  // Rewritten in place, as the server writes a state.
  {
    auto table = xb::Table::open(hub_.at("WORKFLOWS/WF1_STATE.DBF"));
    ASSERT_TRUE(table->go(1));
    table->setNumber("PipeStatus", 4);
    table->flush();
  }
  touch("WORKFLOWS/WF1_STATE.DBF");
  scanWorkflows();
  EXPECT_EQ(events_.take(), Seen{"WF1=4"});

  // Another file put in the table's place (PipeStatus 1 gives the capped state 2);
  // the workflow whose table it was is gone from the listing.
  hub_.workflow({.name = "NEW", .pipeStatus = 1});
  sys::deleteFile(hub_.at("WORKFLOWS/WF1_STATE.DBF"));
  sys::moveFile(hub_.at("WORKFLOWS/NEW_STATE.DBF"), hub_.at("WORKFLOWS/WF1_STATE.DBF"));
  touch("WORKFLOWS/WF1_STATE.DBF", 2);
  scanWorkflows();
  EXPECT_EQ(events_.take(), Seen{"WF1=2"});

  // A workflow added while the watch runs is reported; one removed is passed over.
  sys::deleteFile(hub_.at("WORKFLOWS/WF2_STATE.DBF"));
  hub_.workflow({.name = "WF0", .pipeStatus = 3});
  scanWorkflows();
  EXPECT_EQ(events_.take(), Seen{"WF0=3"});
  touch("WORKFLOWS/WF1_STATE.DBF");
  scanWorkflows();
  EXPECT_EQ(events_.take(), Seen{"WF1=2"});
}

// A turn told which entries changed looks at their tables alone: a state table
// named, a table that could not be read before (its lock file named).
// A name it cannot place (a state table it does not list) or a listed table gone
// makes it look at every table, as does a turn told that all may have changed.
TEST_F(WatchScanTest, TurnToldTheChangedEntriesLooksAtTheirTablesAlone) {
  hub_.workflow({.name = "WF1", .pipeStatus = 3}).workflow({.name = "WF2", .pipeStatus = 3});
  hub_.workflow({.name = "WF3", .pipeStatus = 3});
  scanWorkflows();
  EXPECT_EQ(events_.take(), (Seen{"WF1=3", "WF2=3", "WF3=3"}));

  touch("WORKFLOWS/WF1_STATE.DBF");
  touch("WORKFLOWS/WF2_STATE.DBF");
  scanWorkflows({"WF2_STATE.DBF", "notes.txt", "WF2"});
  EXPECT_EQ(events_.take(), Seen{"WF2=3"});
  scanWorkflows();  // WF1's change was not named: a full turn finds it
  EXPECT_EQ(events_.take(), Seen{"WF1=3"});

  // Written under its lock file: named, but not read until the lock file is
  // given back, whose name alone then brings it.
  touch("WORKFLOWS/WF1_STATE.DBF");
  {
    auto held = hub_.holdLockFile("WORKFLOWS/WF1.LCK");
    scanWorkflows({"WF1.LCK", "WF1_STATE.DBF"});
    EXPECT_EQ(events_.take(), Seen{});
    scanWorkflows({"WF2_STATE.DBF"});  // still held: still nothing
    EXPECT_EQ(events_.take(), Seen{});
  }
  scanWorkflows({"wf1.lck"});
  EXPECT_EQ(events_.take(), Seen{"WF1=3"});

  // Left unread at one turn, read at the next whatever that turn is told.
  touch("WORKFLOWS/WF3_STATE.DBF");
  {
    auto held = hub_.holdLockFile("WORKFLOWS/WF3.LCK");
    scanWorkflows({"WF3.LCK", "WF3_STATE.DBF"});
    EXPECT_EQ(events_.take(), Seen{});
  }
  sys::deleteFile(hub_.at("WORKFLOWS/WF3.LCK"));
  scanWorkflows({"WF2_STATE.DBF"});
  EXPECT_EQ(events_.take(), Seen{"WF3=3"});

  // A state table not listed yet, and a listed one gone: every table is looked at.
  hub_.workflow({.name = "WF4", .pipeStatus = 2});
  touch("WORKFLOWS/WF1_STATE.DBF");
  scanWorkflows({"WF4_STATE.DBF"});
  EXPECT_EQ(events_.take(), (Seen{"WF1=3", "WF4=1"}));
  sys::deleteFile(hub_.at("WORKFLOWS/WF2_STATE.DBF"));
  touch("WORKFLOWS/WF3_STATE.DBF");
  scanWorkflows({"WF2_STATE.DBF"});
  EXPECT_EQ(events_.take(), Seen{"WF3=3"});
}

TEST_F(WatchScanTest, LogTablesAreReportedByName) {
  hub_.activeDocs({}).finishedDocs({}).docEvents({}).station("SCAN01", {});
  scanLogs();
  EXPECT_EQ(events_.take(), (Seen{"active", "finished", "station SCAN01.DBF"}));

  touch("SYSTEMLOG/DocEvent.DBF");
  scanLogs();
  EXPECT_EQ(events_.take(), Seen{});

  // The stamps compare names with letter case: a table renamed in letter case
  // alone is a new table.
  sys::moveFile(hub_.at("SYSTEMLOG/SCAN01.DBF"), hub_.at("SYSTEMLOG/scan01.dbf"));
  sys::moveFile(hub_.at("SYSTEMLOG/ActiveDoc.DBF"), hub_.at("SYSTEMLOG/activedoc.dbf"));
  scanLogs();
  EXPECT_EQ(events_.take(), (Seen{"active", "station scan01.dbf"}));
}

TEST_F(WatchScanTest, StampTakesTheNewTimeAndGoesToTheEnd) {
  const sys::WallTime t1{std::chrono::seconds(1)}, t2{std::chrono::seconds(2)};
  EXPECT_TRUE(stamps_.update("A", t1));
  EXPECT_TRUE(stamps_.update("B", t1));
  EXPECT_FALSE(stamps_.update("A", t1));
  EXPECT_TRUE(stamps_.update("B", t2));
  EXPECT_TRUE(stamps_.update("a", t1));
  ASSERT_EQ(stamps_.stamps().size(), 3u);
  EXPECT_EQ(stamps_.stamps()[0].name, "A");
  EXPECT_EQ(stamps_.stamps()[1].name, "B");
  EXPECT_EQ(stamps_.stamps()[1].lastWrite, t2);
}

}  // namespace
}  // namespace notifier

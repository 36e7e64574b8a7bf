// The program qorhubserver, run as a separate process as a hub's server runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <map>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubLog.h"

#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/XBase/Table.h"

namespace folvex::hub {
namespace {

constexpr int64_t kProgramTimeoutMs = 60000;
constexpr int64_t kLookMs = 50;

class HubServerProgramTest : public ::testing::Test {
 protected:
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), {QORHUBSERVER_PATH, hub_});
    const std::shared_ptr<sys::Process> p = sys::Process::start(args);
    EXPECT_TRUE(p->wait(kProgramTimeoutMs));
    return p->exitCode();
  }
  void drop(const std::string& doc) {
    sys::writeFile(sys::joinPath(watched_, doc + ".jpg.job"), "[Metadata]\r\nTitle=\"T\"\r\n");
    sys::writeFile(sys::joinPath(watched_, doc + "_00001.jpg"), samples::jpeg());
    sys::writeFile(sys::joinPath(watched_, doc + ".jpg.end"), "END FILE\r\n");
  }

  // The statuses of each document's rows in the finished log.
  std::map<std::string, std::vector<int32_t>> finishedRows() const {
    std::map<std::string, std::vector<int32_t>> rows;
    auto table = xb::Table::open(sys::joinPath(hub_, "SYSTEMLOG/FinishedDoc.DBF"));
    for (bool on = table->top(); on; on = table->skip()) {
      if (!table->getText("DOCNAME").empty())
        rows[table->getText("DOCNAME")].push_back(wholeNumber(*table, table->fieldIndex("STATUS")));
    }
    return rows;
  }
  int activeRows() const {
    int rows = 0;
    auto table = xb::Table::open(sys::joinPath(hub_, "SYSTEMLOG/ActiveDoc.DBF"));
    for (bool on = table->top(); on; on = table->skip()) rows += table->getText("DOCNAME").empty() ? 0 : 1;
    return rows;
  }
  // Looks in slices until `done` holds (the servers are other processes: nothing wakes this wait).
  bool waitUntil(const std::function<bool()>& done) {
    for (int64_t waited = 0; waited < kProgramTimeoutMs; waited += kLookMs) {
      if (done()) return true;
      sys::clock().pause(kLookMs);
    }
    return done();
  }

  std::string hub_ = sys::createWorkingFolder("hub");
  std::string watched_ = sys::createWorkingFolder("in");
  std::string output_ = sys::createWorkingFolder("out");
};

TEST_F(HubServerProgramTest, CreatesAWorkflowAndConvertsInOnePass) {
  EXPECT_EQ(run({"--bogus"}), 2);
  ASSERT_EQ(run({"--create-workflow", "Scans", "--watched", watched_, "--output", output_}), 0);
  EXPECT_TRUE(sys::fileExists(sys::joinPath(hub_, "WORKFLOWS/Scans_STATE.DBF")));
  EXPECT_TRUE(sys::fileExists(sys::joinPath(hub_, "WORKFLOWS/Scans/Scans.DBF")));
  EXPECT_TRUE(sys::fileExists(sys::joinPath(hub_, "SYSTEMLOG/ActiveDoc.DBF")));

  drop("OC10");
  ASSERT_EQ(run({"--once"}), 0);
  EXPECT_TRUE(sys::fileExists(sys::joinPath(output_, "OC10.pdf")));
  EXPECT_TRUE(sys::listFolder(watched_).empty());
}

TEST_F(HubServerProgramTest, WatchesUntilTheStopFileAppears) {
  ASSERT_EQ(run({"--create-workflow", "Scans", "--watched", watched_, "--output", output_}), 0);
  const std::string stopFile = sys::joinPath(hub_, "stop");
  const std::shared_ptr<sys::Process> server =
      sys::Process::start({QORHUBSERVER_PATH, hub_, "--stop-file", stopFile, "--poll-ms", "100"});
  drop("OC11");
  const std::string pdf = sys::joinPath(output_, "OC11.pdf");
  // The server is another process: nothing wakes this wait, so it looks in slices.
  auto converted = [&] { return sys::fileExists(pdf) && sys::listFolder(watched_).empty(); };
  for (int64_t waited = 0; waited < kProgramTimeoutMs && !converted(); waited += kLookMs) sys::clock().pause(kLookMs);
  EXPECT_TRUE(converted());
  sys::writeFile(stopFile, "");
  ASSERT_TRUE(server->wait(kProgramTimeoutMs));
  EXPECT_EQ(server->exitCode(), 0);
  // The station's mark goes with the server.
  EXPECT_TRUE(sys::listFolder(sys::joinPath(hub_, "CONFIGS"), "*.ID").empty());
}

// Two servers of one station on a hub would take each other's documents for their
// own: while one watches, a second of that station is refused at its start; one
// of another station, or setting up a workflow, is not.
TEST_F(HubServerProgramTest, ASecondServerOfTheSameStationIsRefusedAtItsStart) {
  ASSERT_EQ(run({"--create-workflow", "Scans", "--watched", watched_, "--output", output_}), 0);
  const std::string stopFile = sys::joinPath(hub_, "stop");
  const std::shared_ptr<sys::Process> first =
      sys::Process::start({QORHUBSERVER_PATH, hub_, "--stop-file", stopFile, "--poll-ms", "100"});
  const std::string mark = sys::joinPath(hub_, "CONFIGS/" + sys::computerName() + ".ID");
  ASSERT_TRUE(waitUntil([&] { return sys::isLockedByOthers(mark); }));
  EXPECT_EQ(run({"--once"}), 1);
  EXPECT_EQ(run({"--once", "--station", "OTHER"}), 0);
  EXPECT_EQ(run({"--create-workflow", "More"}), 0);
  sys::writeFile(stopFile, "");
  ASSERT_TRUE(first->wait(kProgramTimeoutMs));
  EXPECT_EQ(first->exitCode(), 0);
  EXPECT_EQ(run({"--once"}), 0);  // free again once the first has gone
}

// Pass by pass, as a test follows a job on its own clock: every state lives in the
// hub's tables, so each run of the program takes the next step.
TEST_F(HubServerProgramTest, StepsPassByPassWithTheOutcomeAsked) {
  EXPECT_EQ(run({"--outcome", "bogus"}), 2);
  EXPECT_EQ(run({"--error", "no ending given"}), 2);
  ASSERT_EQ(run({"--create-workflow", "Scans", "--watched", watched_, "--output", output_}), 0);
  drop("OC20");
  drop("OC21");
  auto statuses = [&] {
    std::map<std::string, int32_t> s;
    for (const SystemLog::Row& row : SystemLog(HubPaths(hub_), sys::computerName(), "", "").rows()) {
      s[row.document] = row.status;
    }
    return s;
  };
  using M = std::map<std::string, int32_t>;
  const M expected[] = {
      {{"OC20", docstatus::Pending}, {"OC21", docstatus::Pending}},
      {{"OC20", docstatus::Active}, {"OC21", docstatus::Active}},
      {{"OC20", docstatus::Hung}, {"OC21", docstatus::Finished}},
      {{"OC20", docstatus::Hung}},
  };
  for (const M& state : expected) {
    ASSERT_EQ(run({"--once", "--stepwise", "--outcome", "hung", "--error", "Agent stopped", "--document", "OC20"}), 0);
    EXPECT_EQ(statuses(), state);
  }
  EXPECT_TRUE(sys::fileExists(sys::joinPath(output_, "OC21.pdf")));
  EXPECT_FALSE(sys::fileExists(sys::joinPath(output_, "OC20.pdf")));
}

// Two servers on one hub, each its own station, race for the same backlog:
// every document is converted exactly once and nothing is left behind.
TEST_F(HubServerProgramTest, TwoServersOnOneHubConvertEveryJobExactlyOnce) {
  ASSERT_EQ(run({"--create-workflow", "Scans", "--watched", watched_, "--output", output_}), 0);
  constexpr int kDocuments = 200;
  for (int i = 0; i < kDocuments; ++i) drop("OC" + std::to_string(i));
  const std::string stopFile = sys::joinPath(hub_, "stop");
  std::vector<std::shared_ptr<sys::Process>> servers;
  for (const char* station : {"S1", "S2"}) {
    servers.push_back(sys::Process::start(
        {QORHUBSERVER_PATH, hub_, "--station", station, "--stop-file", stopFile, "--poll-ms", "100"}));
  }
  const bool done = waitUntil([&] { return finishedRows().size() == kDocuments; });
  sys::writeFile(stopFile, "");
  for (const auto& server : servers) {
    ASSERT_TRUE(server->wait(kProgramTimeoutMs));
    EXPECT_EQ(server->exitCode(), 0);
  }
  ASSERT_TRUE(done);
  for (const auto& [document, statuses] : finishedRows()) {
    EXPECT_EQ(statuses, std::vector<int32_t>{docstatus::Finished}) << document;
  }
  EXPECT_EQ(sys::listFolder(output_, "*.pdf").size(), static_cast<size_t>(kDocuments));
  EXPECT_TRUE(sys::listFolder(watched_).empty());
  EXPECT_TRUE(sys::listFolder(sys::joinPath(hub_, "WORKFLOWS/Scans/DOCS")).empty());
  EXPECT_EQ(activeRows(), 0);
}

// SIGTERM during a backlog ends the server after the job in hand: the rest of
// the backlog stays for the next start, and nothing taken is left midway.
TEST_F(HubServerProgramTest, TerminationDuringABacklogTakesEffectAfterTheCurrentJob) {
  ASSERT_EQ(run({"--create-workflow", "Scans", "--watched", watched_, "--output", output_}), 0);
  constexpr int kDocuments = 200;
  for (int i = 0; i < kDocuments; ++i) drop("OC" + std::to_string(i));
  const std::shared_ptr<sys::Process> server = sys::Process::start({QORHUBSERVER_PATH, hub_, "--poll-ms", "100"});
  ASSERT_TRUE(waitUntil([&] { return !finishedRows().empty(); }));
  ASSERT_EQ(::kill(server->pid(), SIGTERM), 0);
  ASSERT_TRUE(server->wait(kProgramTimeoutMs));
  EXPECT_EQ(server->exitCode(), 0);
  const size_t finished = finishedRows().size();
  EXPECT_LT(finished, static_cast<size_t>(kDocuments));
  EXPECT_EQ(sys::listFolder(watched_, "*.end").size(), kDocuments - finished);
  EXPECT_EQ(activeRows(), 0);
  EXPECT_TRUE(sys::listFolder(sys::joinPath(hub_, "WORKFLOWS/Scans/DOCS")).empty());
}

}  // namespace
}  // namespace folvex::hub

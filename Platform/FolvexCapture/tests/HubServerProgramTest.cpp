// The program qorhubserver, run as a separate process as a hub's server runs.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace folvex::hub

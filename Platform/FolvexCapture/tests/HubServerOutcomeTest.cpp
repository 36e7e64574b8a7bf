// The endings a client following a job must meet, asked of the server by its
// switches, and the steps of a stepwise server, read as the release side reads
// them (through the Notifier).
#include <gtest/gtest.h>

#include <memory>

#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/tests/HubNotifierView.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace folvex::hub {
namespace {

using namespace view;

class HubServerOutcomeTest : public ::testing::Test {
 protected:
  HubServerOutcomeTest() {
    server_ = std::make_unique<HubServer>(hub_);
    createWorkflow(server_->paths(), {"WF1"}, "test");
    wf_ = workflowFolders(server_->paths(), "WF1");
  }

  void drop(const std::string& doc) {
    auto put = [&](const std::string& name, const std::string& data) {
      sys::writeFile(sys::joinPath(wf_.watchedFolder, name), data);
    };
    put(doc + ".tif.job", "[Metadata]\r\nTitle=\"T\"\r\n");
    put(doc + "_00001.tif", samples::tiff(1, samples::TiffCoding::Group4));
    put(doc + ".tif.end", "END FILE\r\n");
  }
  std::string output(const std::string& doc) const { return sys::joinPath(wf_.outputFolder, doc + ".pdf"); }
  // The raw STATUS of the document's active row, or -1 when it has none.
  int32_t rawActiveStatus(const std::string& doc) {
    for (const SystemLog::Row& row : SystemLog(server_->paths(), sys::computerName(), "", "").rows()) {
      if (row.document == doc) return row.status;
    }
    return -1;
  }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped_{clock_};
  std::string hub_ = sys::createWorkingFolder("hub");
  std::unique_ptr<HubServer> server_;
  Workflow wf_;
};

TEST_F(HubServerOutcomeTest, AStepwiseServerShowsEveryStateInTheLogs) {
  server_->setStepwise(true);
  drop("OC42");
  const std::string docFolder = server_->paths().docFolder("WF1", "OC42");

  struct Step {
    int ended;
    int32_t activeStatus;  // of the entry through the Notifier; 0: no entry
    bool pdf;
  } steps[] = {{0, kDsPending, false}, {0, kDsActive, false}, {0, kDsFinished, true}, {1, 0, true}};
  for (size_t n = 0; n < std::size(steps); ++n) {
    SCOPED_TRACE("pass " + std::to_string(n + 1));
    EXPECT_EQ(server_->runOnce(), steps[n].ended);
    NotifierView hub(hub_);
    if (steps[n].activeStatus != 0) {
      ASSERT_EQ(hub.count("NumActiveLogEntries"), 1);
      const rt::Ref<rt::Object> entry = hub.entry("GetActiveLogEntry", 1);
      EXPECT_EQ(text(entry, "DocName"), "OC42");
      EXPECT_EQ(text(entry, "Workflow"), "WF1");
      EXPECT_EQ(number(entry, "Status"), steps[n].activeStatus);
      EXPECT_EQ(hub.count("NumFinishedLogEntries"), 0);
      EXPECT_NE(hub.docExists("WF1", "OC42"), 0);
      EXPECT_EQ(server_->inProgress(), 1);
    } else {
      EXPECT_EQ(hub.count("NumActiveLogEntries"), 0);
      ASSERT_EQ(hub.count("NumFinishedLogEntries"), 1);
      EXPECT_EQ(number(hub.entry("GetFinishedLogEntry", 1), "Status"), kDsFinished);
      EXPECT_EQ(hub.docExists("WF1", "OC42"), 0);
      EXPECT_FALSE(sys::folderExists(docFolder));
      EXPECT_EQ(server_->inProgress(), 0);
    }
    EXPECT_EQ(sys::fileExists(output("OC42")), steps[n].pdf);
    EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
  }
}

// A stepwise server started again (as the program runs pass by pass) goes on
// where the last one stopped; one that is not stepwise converts the document again,
// unless it found it in progress at its start before too: then it marks it hung.
TEST_F(HubServerOutcomeTest, AStepwiseServerGoesOnAfterARestart) {
  server_->setStepwise(true);
  drop("OC43");
  server_->runOnce();
  server_->runOnce();
  for (int pass = 0; pass < 2; ++pass) {
    server_.reset();
    server_ = std::make_unique<HubServer>(hub_, ServerOptions{.stepwise = true});
    server_->runOnce();
  }
  EXPECT_EQ(rawActiveStatus("OC43"), -1);
  EXPECT_TRUE(sys::fileExists(output("OC43")));

  drop("OC44");
  server_->runOnce();
  for (int start = 0; start < 2; ++start) {
    server_.reset();
    server_ = std::make_unique<HubServer>(hub_);
  }
  EXPECT_EQ(rawActiveStatus("OC44"), docstatus::Hung);
}

TEST_F(HubServerOutcomeTest, EachEndingLeavesTheRowsAClientMeets) {
  struct Case {
    const char* doc;
    Outcome outcome;
    int32_t active;    // Notifier status of the active entry; -1: none
    int32_t finished;  // of the finished entry; -1: none
    std::string errors;
    bool pdf;
    bool held;  // the hub still holds the document (DoesDocExist)
  } cases[] = {
      {"OC1", {}, -1, kDsFinished, "", true, false},
      {"OC2", {Ending::FinishedWithErrors, {"Bad page", "Font missing"}}, -1, kDsFinishedHadErrors,
       "Bad page|Font missing", true, false},
      {"OC3", {Ending::Hung, {"Agent stopped"}}, kDsHung, -1, "Agent stopped", false, true},
      {"OC4", {Ending::Hung}, kDsHung, -1, "The document is hung.", false, true},
      {"OC5", {Ending::Vanishes}, -1, -1, "", false, false},
      {"OC6", {Ending::Stays, {}, 254}, 0, -1, "", false, true},
      {"OC7", {Ending::Stays, {}, docstatus::Active}, kDsActive, -1, "", false, true},
      {"OC8", {Ending::FinishedWithStatus, {}, 254}, -1, 0, "", true, false},
  };
  for (const Case& c : cases) {
    server_->setOutcome(c.doc, c.outcome);
    drop(c.doc);
  }
  EXPECT_EQ(server_->runOnce(), static_cast<int>(std::size(cases)));
  EXPECT_EQ(server_->runOnce(), 0);  // nothing is left in progress
  EXPECT_EQ(server_->inProgress(), 0);

  NotifierView hub(hub_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    rt::Ref<rt::Object> active, finished;
    for (int32_t n = 1; n <= hub.count("NumActiveLogEntries"); ++n) {
      const rt::Ref<rt::Object> e = hub.entry("GetActiveLogEntry", n);
      if (text(e, "DocName") == c.doc) active = e;
    }
    for (int32_t n = 1; n <= hub.count("NumFinishedLogEntries"); ++n) {
      const rt::Ref<rt::Object> e = hub.entry("GetFinishedLogEntry", n);
      if (text(e, "DocName") == c.doc) finished = e;
    }
    EXPECT_EQ(active ? number(active, "Status") : -1, c.active);
    EXPECT_EQ(finished ? number(finished, "Status") : -1, c.finished);
    const rt::Ref<rt::Object>& entry = active ? active : finished;
    EXPECT_EQ(entry ? hub.errors(text(entry, "ErrorList")) : "", c.errors);
    EXPECT_EQ(sys::fileExists(output(c.doc)), c.pdf);
    EXPECT_EQ(hub.docExists("WF1", c.doc) != 0, c.held);
    EXPECT_EQ(sys::folderExists(server_->paths().docFolder("WF1", c.doc)), c.held);
  }
  EXPECT_EQ(rawActiveStatus("OC6"), 254);
  // A hung document can be deleted by the client, as the wait does with DeleteOnHung.
  EXPECT_EQ(hub.deleteDocument("WF1", "OC3"), kNeSuccess);
  EXPECT_EQ(hub.docExists("WF1", "OC3"), 0);
}

TEST_F(HubServerOutcomeTest, ADocumentFiledUnderAnotherWorkflowIsThatWorkflowsThroughout) {
  server_->setStepwise(true);
  server_->setOutcome("OC75", {Ending::Finished, {}, 0, "Other"});
  drop("OC75");
  drop("OC750");  // a document whose name begins the same is not concerned
  server_->runOnce();
  {
    NotifierView hub(hub_);
    ASSERT_EQ(hub.count("NumActiveLogEntries"), 2);
    for (int32_t n = 1; n <= 2; ++n) {
      const rt::Ref<rt::Object> e = hub.entry("GetActiveLogEntry", n);
      EXPECT_EQ(text(e, "Workflow"), text(e, "DocName") == "OC75" ? "Other" : "WF1");
    }
    EXPECT_NE(hub.docExists("Other", "OC75"), 0);
    EXPECT_EQ(hub.docExists("WF1", "OC75"), 0);
  }
  while (server_->inProgress() > 0) server_->runOnce();
  NotifierView hub(hub_);
  EXPECT_EQ(text(hub.entry("GetFinishedLogEntry", 1), "Workflow"), "Other");
  // Created where missing, with the output folder of the workflow the job came from.
  EXPECT_TRUE(sys::fileExists(output("OC75")));
  EXPECT_TRUE(sys::fileExists(output("OC750")));
}

}  // namespace
}  // namespace folvex::hub

// The back end's questions to a workgroup hub, asked through a Notifier created
// by program identifier, against a hub whose tables the hub server wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Notifier/NotifierTypes.h"
#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

namespace hub = folvex::hub;

// Puts a back end's hub questions to a real hub folder: is a workflow ready, is a document in the
// active or finished log, what errors did it leave, can it be removed. A test first gives the hub
// its state, either by dropping files and letting the server make one pass, or by writing log
// entries directly through a SystemLog. It then asks the back end, whose answers come through the
// Notifier set up here, and in places asks that Notifier directly to compare. The hub folder is
// created anew for each test, so record numbers start from 1.
class HubLogTest : public ::testing::Test {
 protected:
  // The order matters: the workflow must exist before its folders can be read, and the Notifier is
  // initialized last, on a hub that is already complete. A failed status is reported with EXPECT
  // because the ASSERT macros return from the function and cannot be used in a constructor.
  HubLogTest() {
    clock_->setAutoAdvance(true);
    server_ = std::make_unique<hub::HubServer>(hubFolder_);
    hub::createWorkflow(server_->paths(), {"WF1"}, "test");
    wf_ = hub::workflowFolders(server_->paths(), "WF1");
    back_->Notifier = rt::CreateObjectAs<notifier::ICaptureNotifier>(notifier::kProgIdCaptureNotifier);
    int32_t status = 0;
    back_->Notifier->NotifierInitialize(hubFolder_, status);
    EXPECT_EQ(status, notifier::NE_SUCCESS);
  }
  // Lets go of the hub in the reverse order of use: first the Notifier, then the server, and the
  // folder last, when neither object is held here any more. The check on the Notifier is needed
  // because a test may already have released it.
  ~HubLogTest() override {
    int32_t status = 0;
    if (back_->Notifier) back_->Notifier->NotifierUninitialize(status);
    back_->Notifier = nullptr;
    server_.reset();
    std::filesystem::remove_all(hubFolder_);
  }

  // A drop as the hub engine leaves it: ticket, the pages given, end marker.
  void drop(const std::string& doc, const std::vector<std::pair<std::string, std::string>>& pages) {
    sys::writeFile(sys::joinPath(wf_.watchedFolder, doc + ".tif.job"), "[Metadata]\r\nTitle=\"\"\r\n");
    for (const auto& [name, data] : pages) sys::writeFile(sys::joinPath(wf_.watchedFolder, name), data);
    sys::writeFile(sys::joinPath(wf_.watchedFolder, doc + ".tif.end"), "END FILE\r\n");
  }
  // The hub's own error texts of a document's log entry, as "  j: text".
  std::string listed(const std::string& errorTexts) {
    std::string out;
    int j = 0;
    // Numbers the texts from 0 in the order the hub gives them: "a|b" becomes "  0: a  1: b", with
    // two spaces before each number and no separator after a text.
    for (const std::string& t : rt::split(errorTexts, "|")) out += "  " + std::to_string(j++) + ": " + t;
    return out;
  }
  // Asks about the document itself, not its log entries, so a test can tell a deleted document
  // from a missing entry. The answer starts at 0, so a call that sets nothing counts as "does not
  // exist".
  bool docExists(const std::string& doc) {
    int32_t exists = 0;
    back_->Notifier->DoesDocExist("WF1", doc, exists);
    return exists != 0;
  }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  // Declared after clock_, which it is initialized from, and before the members below, so the hub
  // folder and the back end are created with the virtual clock already in place.
  sys::ScopedClock scoped_{clock_};
  std::string hubFolder_ = sys::createWorkingFolder("hub");
  std::unique_ptr<hub::HubServer> server_;
  hub::Workflow wf_;
  rt::Ref<clsQORPdfBack> back_ = rt::make<clsQORPdfBack>();
};

TEST_F(HubLogTest, EachNotifierStatusHasItsTextAndOnlySuccessIsTrue) {
  // Statuses 1 to 7 have texts of their own; 0, 9 and -1 try values on both sides of that range,
  // which share the unknown text.
  const std::pair<int32_t, const char*> cases[] = {
      {1, "Notifier successful."},
      {2, "A Notifier exception has occurred."},
      {3, "NotifierInitialize must be called first."},
      {4, "Folvex Capture workflow does not exist."},
      {5, "Folvex Capture workgroup hub specified is invalid."},
      {6, "Folvex Capture workgroup hub is invalid or directory path is incorrect."},
      {7, "An error has occurred while trying to get status."},
      {0, "An unknown Notifier status has occurred."},
      {9, "An unknown Notifier status has occurred."},
      {-1, "An unknown Notifier status has occurred."},
  };
  for (const auto& [status, text] : cases) {
    // A fresh string for each case, so a text left from the previous status cannot satisfy the
    // comparison.
    std::string message;
    EXPECT_EQ(back_->NotifierStatusMessage(status, message), status == 1) << status;
    EXPECT_EQ(message, text) << status;
  }
}

TEST_F(HubLogTest, OnlyAnActiveWorkflowTakesJobs) {
  const std::pair<int32_t, const char*> cases[] = {
      {hub::pipe::Active, "'WF1' workflow is ready to process jobs."},
      {hub::pipe::Capped, "'WF1' workflow is shutting down."},
      {hub::pipe::Stopped, "'WF1' workflow is disabled."},
      {hub::pipe::Locked, "'WF1' workflow is locked."},
      {9, "'WF1' workflow encountered an unknown workflow status."},
  };
  for (const auto& [pipeStatus, text] : cases) {
    hub::setPipeStatus(server_->paths(), "WF1", pipeStatus);
    std::string message;
    // The result reads the other way round from NotifierStatusMessage: true means the workflow
    // cannot take jobs, false that it is ready.
    EXPECT_EQ(back_->GetWorkflowStatus("WF1", message), pipeStatus != hub::pipe::Active) << pipeStatus;
    EXPECT_EQ(message, text);
  }
  std::string message;
  // A workflow the hub does not have also counts as not ready, and the message is then the
  // Notifier's text for status 4 instead of one naming the workflow.
  EXPECT_TRUE(back_->GetWorkflowStatus("NOPE", message));
  EXPECT_EQ(message, "Folvex Capture workflow does not exist.");
}

TEST_F(HubLogTest, AnEmptyHubHoldsNoDocumentAndNoErrors) {
  EXPECT_FALSE(back_->InActiveLog("OC1", "WF1"));
  EXPECT_FALSE(back_->InFinishedLog("OC1", "WF1"));
  EXPECT_EQ(back_->GetPDFErrors("OC1", "WF1"), "");
  EXPECT_EQ(back_->GetPDFFinishedErrors("OC1", "WF1"), "");
  // Deleting a document the hub does not know must simply return; an exception here would fail the
  // test.
  back_->DeletePDFDocument("OC1", "WF1");
  EXPECT_FALSE(back_->m_oDocRecord);
}

TEST_F(HubLogTest, FinishedDocumentsAreFoundByExactNamesWithTheErrorsOfFailedOnes) {
  drop("OC1", {{"OC1_00001.tif", folvex::samples::jpeg()}});
  // The second page is no image, which makes this document fail while OC1 finishes normally. Both
  // are handled in the single pass below, hence the count of 2.
  drop("OC2", {{"OC2_00001.tif", folvex::samples::jpeg()}, {"OC2_00003.tif", "not an image"}});
  ASSERT_EQ(server_->runOnce(), 2);

  EXPECT_TRUE(back_->InFinishedLog("OC1", "WF1"));
  EXPECT_TRUE(back_->InFinishedLog("OC2", "WF1"));
  // Document names are compared with case, and the next line shows that the workflow must match as
  // well.
  EXPECT_FALSE(back_->InFinishedLog("oc1", "WF1"));
  EXPECT_FALSE(back_->InFinishedLog("OC1", "WF2"));
  EXPECT_FALSE(back_->InActiveLog("OC1", "WF1"));
  EXPECT_FALSE(back_->m_oDocRecord) << "each lookup releases the last record it fetched";

  rt::Ref<notifier::ICaptureDocRecord> failed;
  int32_t status = 0;
  // Log positions count from 1, and this relies on OC2 having been finished after OC1, which makes
  // its record number 2.
  back_->Notifier->GetFinishedLogEntry(2, failed, status);
  ASSERT_TRUE(failed);
  std::optional<std::string> texts;
  back_->Notifier->GetErrorStrings(failed->get_ErrorList(), texts);
  ASSERT_TRUE(texts);
  const std::string errors = back_->GetPDFFinishedErrors("OC2", "WF1");
  // Compared with the hub's own texts, so the test does not depend on their wording. The next
  // check makes sure the list is not empty, since two empty strings would also be equal.
  EXPECT_EQ(errors, listed(*texts));
  EXPECT_EQ(errors.rfind("  0: ", 0), 0u);
  EXPECT_EQ(back_->GetPDFFinishedErrors("OC1", "WF1"), "");
  EXPECT_EQ(back_->GetPDFErrors("OC2", "WF1"), "") << "the active log holds no hung entry of it";

  // A document that is only in the finished log is not removed.
  back_->DeletePDFDocument("OC2", "WF1");
  EXPECT_TRUE(back_->InFinishedLog("OC2", "WF1"));
}

// The finished log is searched newest first, and past the most recent records
// down to the oldest: a document that finished long ago is still found.
TEST_F(HubLogTest, AFinishedLogOfFortyRecordsIsSearchedDownToItsFirstRecord) {
  hub::SystemLog log(server_->paths(), sys::computerName(), sys::computerName(), "test");
  for (int n = 1; n <= 40; ++n) {
    const std::string doc = "OC" + std::to_string(n);
    // Writes the entries without files or a server pass; what submit returns identifies the entry
    // that finish closes.
    log.finish(log.submit(doc, "WF1", "test"), doc, hub::docstatus::Finished, "");
  }
  // From the newest record, found first, to OC1, which is reached after passing the 39 others.
  for (const char* doc : {"OC40", "OC15", "OC14", "OC5", "OC1"}) EXPECT_TRUE(back_->InFinishedLog(doc, "WF1")) << doc;
  EXPECT_FALSE(back_->InFinishedLog("OC41", "WF1"));
}

// Records up to the count taken at the drop belong to earlier releases: the
// lookups pass over them, and look at the newer records instead.
TEST_F(HubLogTest, FinishedRecordsUpToTheDropCountAreNotLookedAt) {
  drop("OC2", {{"OC2_00001.tif", folvex::samples::jpeg()}, {"OC2_00003.tif", "not an image"}});
  ASSERT_EQ(server_->runOnce(), 1);
  ASSERT_NE(back_->GetPDFFinishedErrors("OC2", "WF1", 0), "") << "record 1: an earlier release that failed";
  // Adds OC9 as record 2, behind the failed OC2 in record 1.
  hub::SystemLog log(server_->paths(), sys::computerName(), sys::computerName(), "test");
  log.finish(log.submit("OC9", "WF1", "test"), "OC9", hub::docstatus::Finished, "");

  // A count of 1 passes over record 1 and leaves record 2 to be searched, so OC2 is missed and OC9
  // found. A count of 2 leaves nothing, and a count of 0 passes over nothing, so OC2 is found
  // again.
  EXPECT_FALSE(back_->InFinishedLog("OC2", "WF1", 1));
  EXPECT_EQ(back_->GetPDFFinishedErrors("OC2", "WF1", 1), "");
  EXPECT_TRUE(back_->InFinishedLog("OC9", "WF1", 1));
  EXPECT_FALSE(back_->InFinishedLog("OC9", "WF1", 2));
  EXPECT_TRUE(back_->InFinishedLog("OC2", "WF1", 0));
}

TEST_F(HubLogTest, AHungDocumentGivesItsErrorsAndCanBeRemoved) {
  drop("OC13", {{"OC13_00001.tif", folvex::samples::jpeg()}});
  server_->setOutcome(hub::Outcome{hub::Ending::Hung});
  ASSERT_EQ(server_->runOnce(), 1);
  // Back to the default outcome once the one pass that had to hang is over.
  server_->setOutcome(hub::Outcome{});
  ASSERT_TRUE(back_->InActiveLog("OC13", "WF1"));
  rt::Ref<notifier::ICaptureDocRecord> hung;
  int32_t status = 0;
  back_->Notifier->GetActiveLogEntry(1, hung, status);
  ASSERT_TRUE(hung);
  // A precondition of the comparison below: the errors of an active entry are given when it is
  // hung.
  ASSERT_EQ(hung->get_Status(), notifier::DS_HUNG);
  std::optional<std::string> texts;
  back_->Notifier->GetErrorStrings(hung->get_ErrorList(), texts);
  ASSERT_TRUE(texts);
  EXPECT_EQ(back_->GetPDFErrors("OC13", "WF1"), listed(*texts));
  EXPECT_EQ(back_->GetPDFErrors("OC13", "wf1"), "");

  // Checked before the deletion too, otherwise the check after it would also pass for a document
  // that was never there.
  ASSERT_TRUE(docExists("OC13"));
  back_->DeletePDFDocument("OC13", "WF1");
  EXPECT_FALSE(docExists("OC13"));
  EXPECT_FALSE(back_->InActiveLog("OC13", "WF1"));
}

// Only a hung entry has errors to report, and only a document the hub still
// holds is deleted.
TEST_F(HubLogTest, AnActiveEntryHasNoErrorsAndAnEntryWithoutItsDocumentIsNotDeleted) {
  hub::SystemLog log(server_->paths(), sys::computerName(), sys::computerName(), "test");
  // Creates a log entry alone, with no document behind it: it can be looked up, but there is
  // nothing for the deletion to remove, so the entry stays.
  log.setStatus(log.submit("OC9", "WF1", "test"), "OC9", hub::docstatus::Active);
  ASSERT_TRUE(back_->InActiveLog("OC9", "WF1"));
  EXPECT_EQ(back_->GetPDFErrors("OC9", "WF1"), "");
  back_->DeletePDFDocument("OC9", "WF1");
  EXPECT_TRUE(back_->InActiveLog("OC9", "WF1"));
}

// Each lookup writes its entry and exit lines to the back end's trace; the
// workflow lookup also what it found.
TEST_F(HubLogTest, TheLookupsTraceTheirEntryAndExit) {
  const std::string folder = sys::createWorkingFolder("trace");
  const std::string trace = sys::joinPath(folder, "trace.txt");
  ::setenv("QOR_DEBUG_OUTPUT", trace.c_str(), 1);
  std::string message;
  back_->GetWorkflowStatus("WF1", message);
  back_->InActiveLog("OC1", "WF1");
  back_->InFinishedLog("OC1", "WF1");
  back_->DeletePDFDocument("OC1", "WF1");
  back_->GetPDFErrors("OC1", "WF1");
  back_->GetPDFFinishedErrors("OC1", "WF1");
  ::unsetenv("QOR_DEBUG_OUTPUT");
  // If no trace was written the text is empty, and the checks below fail with the missing line
  // instead of an error from reading the file.
  const std::string t = sys::fileExists(trace) ? sys::readFile(trace) : std::string();
  std::filesystem::remove_all(folder);
  // The lines are searched for anywhere in the trace, so their order is not checked. Case counts:
  // the exit line of the workflow lookup is spelled GetWorkFlowStatus, unlike its entry line.
  // Texts ending in a colon and a space match just the beginning of a line.
  for (const char* line : {"-> clsQORPDFBack.GetWorkflowStatus()\r\n",
                           "GetWorkflowStatus: 'WF1' workflow is ready to process jobs.\r\n",
                           "<- clsQORPDFBack.GetWorkFlowStatus()\r\n", "-> clsQORPDFBack.InActiveLog: ",
                           "<- clsQORPDFBack.InActiveLog: ", "-> clsQORPDFBack.InFinishedLog: ",
                           "<- clsQORPDFBack.InFinishedLog: ", "-> clsQORPDFBack.DeletePDFDocument()\r\n",
                           "<- clsQORPDFBack.DeletePDFDocument()\r\n", "-> clsQORPDFBack.GetPDFErrors()\r\n",
                           "<- clsQORPDFBack.GetPDFErrors()\r\n", "-> clsQORPDFBack.GetPDFFinishedErrors()\r\n",
                           "<- clsQORPDFBack.GetPDFFinishedErrors()\r\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
}

TEST_F(HubLogTest, WithoutANotifierNoLookupRaises) {
  int32_t status = 0;
  // Uninitialized here because the fixture's destructor skips a Notifier that is already gone.
  back_->Notifier->NotifierUninitialize(status);
  back_->Notifier = nullptr;
  std::string message;
  // Without a Notifier the workflow counts as not ready, with the text used for statuses outside 1
  // to 7; the log lookups answer "not found" and the error lookups an empty string.
  EXPECT_TRUE(back_->GetWorkflowStatus("WF1", message));
  EXPECT_EQ(message, "An unknown Notifier status has occurred.");
  EXPECT_FALSE(back_->InActiveLog("OC1", "WF1"));
  EXPECT_FALSE(back_->InFinishedLog("OC1", "WF1"));
  EXPECT_EQ(back_->GetPDFErrors("OC1", "WF1"), "");
  EXPECT_EQ(back_->GetPDFFinishedErrors("OC1", "WF1"), "");
  // Has no result to compare; returning without an exception is the check.
  back_->DeletePDFDocument("OC1", "WF1");
}

}  // namespace
}  // namespace pdfserv

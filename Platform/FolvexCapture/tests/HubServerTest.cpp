#include "Platform/FolvexCapture/HubServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/tests/HubNotifierView.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace folvex::hub {
namespace {

using namespace view;

class HubServerTest : public ::testing::Test {
 protected:
  HubServerTest() {
    server_ = std::make_unique<HubServer>(hub_);
    createWorkflow(server_->paths(), {"WF1"}, "test");
    wf_ = workflowFolders(server_->paths(), "WF1");
  }

  void put(const std::string& name, const std::string& data) {
    sys::writeFile(sys::joinPath(wf_.watchedFolder, name), data);
  }
  // A ticket as the release side writes it, then the pages, then the end marker.
  void drop(const std::string& doc, const std::vector<std::pair<std::string, std::string>>& pages,
            bool ticket = true) {
    if (ticket) {
      put(doc + ".tif.job", "[Metadata]\r\nFolvex:Flavor=\"Normal\"\r\nTitle=\"Invoice \"7\"\"\r\nSubject=\"\"\r\n"
                            "Author=\"Ann\"\r\nKeywords=\"\"\r\nOutputFolder=\"\\\\hub\\out\"\r\n\r\n");
    }
    for (const auto& [name, data] : pages) put(name, data);
    put(doc + ".tif.end", "END FILE\r\n");
  }
  std::string output(const std::string& doc) const { return sys::joinPath(wf_.outputFolder, doc + ".pdf"); }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped_{clock_};
  std::string hub_ = sys::createWorkingFolder("hub");
  std::unique_ptr<HubServer> server_;
  Workflow wf_;
};

TEST_F(HubServerTest, PagesOfADropBecomeOnePdfAndAFinishedRow) {
  const std::string g4 = samples::tiff(1, samples::TiffCoding::Group4);
  // Every kind a release exports: fax pages in strips, JPEG, PNG and PCX.
  const std::string strips = samples::tiff(1, samples::TiffCoding::Group4, {160, 120, 200, 16});
  const std::string pcx = img::writePcx(img::readImage(samples::jpeg())[0]);
  drop("OC1234", {{"OC1234_00001.tif", g4}, {"OC1234_00002.tif", samples::jpeg()}, {"OC1234_00003.tif", samples::png()},
                  {"OC1234_00004.tif", strips}, {"OC1234_00005.tif", pcx}});
  drop("OC77", {{"OC77_1.tif", samples::tiff(4, samples::TiffCoding::Rgb)}});

  EXPECT_EQ(server_->runOnce(), 2);

  for (const auto& [doc, pages] : {std::pair<std::string, int>{"OC1234", 5}, {"OC77", 4}}) {
    test::PdfFacts facts;
    ASSERT_TRUE(test::checkStructure(sys::readFile(output(doc)), &facts)) << doc;
    EXPECT_EQ(facts.pages, pages) << doc;
    EXPECT_EQ(facts.info["Title"], "Invoice \"7\"");
    EXPECT_EQ(facts.info["Author"], "Ann");
  }
  // The drops are gone, the document folders too.
  EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
  EXPECT_TRUE(sys::listFolder(sys::joinPath(server_->paths().workflowFolder("WF1"), "DOCS")).empty());

  NotifierView hub(hub_);
  EXPECT_EQ(hub.count("NumActiveLogEntries"), 0);
  ASSERT_EQ(hub.count("NumFinishedLogEntries"), 2);
  const rt::Ref<rt::Object> first = hub.entry("GetFinishedLogEntry", 1);
  EXPECT_EQ(text(first, "DocName"), "OC1234");
  EXPECT_EQ(text(first, "Workflow"), "WF1");
  EXPECT_EQ(number(first, "Status"), kDsFinished);
  EXPECT_EQ(text(first, "ErrorList"), "");
  EXPECT_EQ(text(hub.entry("GetFinishedLogEntry", 2), "DocName"), "OC77");
}

TEST_F(HubServerTest, IncompleteDropIsLeftAlone) {
  put("OC5.tif.job", "[Metadata]\r\n");
  put("OC5_00001.tif", samples::jpeg());
  EXPECT_EQ(server_->runOnce(), 0);
  put("OC5.tif.end", "");  // the marker is being written
  EXPECT_EQ(server_->runOnce(), 0);
  EXPECT_EQ(sys::listFolder(wf_.watchedFolder).size(), 3u);
  EXPECT_FALSE(sys::fileExists(output("OC5")));
  put("OC5.tif.end", "END FILE\r\n");
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_TRUE(sys::fileExists(output("OC5")));
}

TEST_F(HubServerTest, FailedDocumentsEndWithTheirErrors) {
  struct Case {
    std::string doc;
    std::vector<std::pair<std::string, std::string>> pages;
    bool ticket;
    std::string errors;
  } cases[] = {
      {"OC6", {{"OC6_00001.tif", samples::jpeg()}, {"OC6_00002.tif", "not an image"}}, true,
       "Image OC6_00002.tif: "},
      {"OC7", {{"OC7_00001.tif", samples::jpeg()}, {"OC7_00003.tif", samples::jpeg()}}, true, "Page 2 is missing."},
  };
  for (const Case& c : cases) drop(c.doc, c.pages, c.ticket);
  EXPECT_EQ(server_->runOnce(), 2);

  NotifierView hub(hub_);
  ASSERT_EQ(hub.count("NumFinishedLogEntries"), 2);
  for (int n = 1; n <= 2; ++n) {
    const Case& c = cases[n - 1];
    const rt::Ref<rt::Object> entry = hub.entry("GetFinishedLogEntry", n);
    EXPECT_EQ(text(entry, "DocName"), c.doc);
    EXPECT_EQ(number(entry, "Status"), kDsFinishedHadErrors) << c.doc;
    EXPECT_EQ(hub.errors(text(entry, "ErrorList")).rfind(c.errors, 0), 0u) << hub.errors(text(entry, "ErrorList"));
    EXPECT_FALSE(sys::fileExists(output(c.doc))) << c.doc;
  }
  EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
}

// A complete drop without its ticket is the client's to mend: nothing of it is
// taken, it is said once (not once a pass), and taken whole once the ticket is there.
TEST_F(HubServerTest, ADropWithoutItsTicketIsLeftForItsClientAndSaidOnce) {
  drop("OC8", {{"OC8_00001.tif", samples::jpeg()}}, false);
  ::testing::internal::CaptureStderr();
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(server_->runOnce(), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string line = "Job OC8 of WF1 is not taken: its job ticket OC8.tif.job is missing in " +
                           wf_.watchedFolder + "; the drop is left for its client.\n";
  EXPECT_EQ(said, line);
  EXPECT_EQ(sys::listFolder(wf_.watchedFolder).size(), 2u);
  NotifierView hub(hub_);
  EXPECT_EQ(hub.count("NumActiveLogEntries") + hub.count("NumFinishedLogEntries"), 0);

  put("OC8.tif.job", "[Metadata]\r\n");
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_TRUE(sys::fileExists(output("OC8")));
  EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
}

// A folder in the PDF's place is the job's to mend, not the machine's: the
// document ends with an error naming the PDF.
TEST_F(HubServerTest, APdfThatCannotBeWrittenEndsTheDocumentWithAnError) {
  drop("OC12", {{"OC12_00001.tif", samples::jpeg()}});
  sys::createFolders(output("OC12"));
  EXPECT_EQ(server_->runOnce(), 1);
  NotifierView hub(hub_);
  const rt::Ref<rt::Object> entry = hub.entry("GetFinishedLogEntry", 1);
  EXPECT_EQ(number(entry, "Status"), kDsFinishedHadErrors);
  EXPECT_EQ(hub.errors(text(entry, "ErrorList")).rfind("The PDF " + output("OC12") + " cannot be written", 0), 0u);
  EXPECT_FALSE(sys::fileExists(output("OC12")));
}

// A server that cannot end a document leaves it hung with its rows and folder, as
// a client expects to find a document it deletes; the deletion frees its log row
// for the next document.
TEST_F(HubServerTest, AHungDocumentCanBeDeletedThroughTheNotifier) {
  drop("OC13", {{"OC13_00001.tif", samples::jpeg()}});
  server_->setOutcome(Outcome{Ending::Hung});
  EXPECT_EQ(server_->runOnce(), 1);
  server_->setOutcome(Outcome{});
  {
    NotifierView hub(hub_);
    ASSERT_EQ(hub.count("NumActiveLogEntries"), 1);
    const rt::Ref<rt::Object> entry = hub.entry("GetActiveLogEntry", 1);
    EXPECT_EQ(text(entry, "DocName"), "OC13");
    EXPECT_EQ(number(entry, "Status"), kDsHung);
    EXPECT_NE(hub.errors(text(entry, "ErrorList")), "");
    EXPECT_NE(hub.docExists("WF1", "OC13"), 0);
    EXPECT_EQ(hub.deleteDocument("WF1", "OC13"), kNeSuccess);
    EXPECT_EQ(hub.docExists("WF1", "OC13"), 0);
    EXPECT_EQ(hub.count("NumActiveLogEntries"), 0);
  }
  EXPECT_FALSE(sys::folderExists(server_->paths().docFolder("WF1", "OC13")));

  const uint32_t records = xb::Table::open(server_->paths().activeDoc())->recCount();
  drop("OC14", {{"OC14_00001.tif", samples::jpeg()}});
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(xb::Table::open(server_->paths().activeDoc())->recCount(), records);
}

// Two stations of one machine share the hub: a restart marks hung only what its
// own station left midway and found in progress at its start before too.
TEST_F(HubServerTest, DocumentsLeftByAStoppedServerOfThisStationAreHung) {
  server_->setStepwise(true);
  drop("OC9", {{"OC9_00001.tif", samples::jpeg()}});
  EXPECT_EQ(server_->runOnce(), 0);
  ServerOptions other;
  other.station = "OTHER";
  other.stepwise = true;
  HubServer otherServer(hub_, other);
  drop("OC8", {{"OC8_00001.tif", samples::jpeg()}});
  EXPECT_EQ(otherServer.runOnce(), 0);  // takes OC8 only; OC9 is not its document
  EXPECT_EQ(otherServer.inProgress(), 1);
  for (int start = 0; start < 2; ++start) {
    server_.reset();
    server_ = std::make_unique<HubServer>(hub_);
  }

  NotifierView hub(hub_);
  ASSERT_EQ(hub.count("NumActiveLogEntries"), 2);
  std::map<std::string, int32_t> status;
  for (int i = 1; i <= 2; ++i) {
    const rt::Ref<rt::Object> entry = hub.entry("GetActiveLogEntry", i);
    status[text(entry, "DocName")] = number(entry, "Status");
    if (text(entry, "DocName") == "OC9") {
      EXPECT_EQ(hub.errors(text(entry, "ErrorList")), "The server stopped before the document was converted.");
    }
  }
  EXPECT_EQ(status, (std::map<std::string, int32_t>{{"OC8", kDsPending}, {"OC9", kDsHung}}));
}

TEST_F(HubServerTest, OnlyActiveWorkflowsTakeJobs) {
  drop("OC3", {{"OC3_00001.tif", samples::jpeg()}});
  setPipeStatus(server_->paths(), "WF1", pipe::Stopped);
  EXPECT_EQ(server_->runOnce(), 0);
  setPipeStatus(server_->paths(), "WF1", pipe::Active);
  EXPECT_EQ(server_->runOnce(), 1);
}

TEST_F(HubServerTest, AJobWaitsWhileAnotherWriterHoldsTheSubmissionLock) {
  drop("OC2", {{"OC2_00001.tif", samples::jpeg()}});
  {
    sys::LockedFile other(server_->paths().submissionLock("WF1"));
    EXPECT_EQ(server_->runOnce(), 0);
    EXPECT_EQ(sys::listFolder(wf_.watchedFolder).size(), 3u);
  }
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_TRUE(sys::fileExists(output("OC2")));
  // The lock file goes with its writer, so readers do not wait on it.
  EXPECT_FALSE(sys::fileExists(server_->paths().submissionLock("WF1")));
}

TEST_F(HubServerTest, NamesFromOutsideStayOneComponent) {
  EXPECT_THROW(createWorkflow(server_->paths(), {"../WF2"}, "test"), rt::Error);
  EXPECT_THROW(server_->paths().docFolder("WF1", ".."), rt::Error);
}

TEST_F(HubServerTest, RunStopsOnRequestAfterAPass) {
  drop("OC4", {{"OC4_00001.tif", samples::jpeg()}});
  clock_->setAutoAdvance(true);
  int checks = 0;
  server_->run([&] { return ++checks > 3; }, 1000);
  EXPECT_TRUE(sys::fileExists(output("OC4")));
}

}  // namespace
}  // namespace folvex::hub

// The hub status wait end to end: the back end drops document 75 into a workflow
// of a hub that the hub server keeps, shows the status window modally, and the
// Notifier's events (on this thread, inside the modal loop) follow the job to
// its end. The hub server's switches produce every ending; a scripted user acts
// inside the window. On the virtual clock, so the wait's pauses take no time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Common/QORPDFLib/frmPDFStatus.h"
#include "Common/QORPDFLib/tests/RaisedError.h"
#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"

namespace pdfserv {
namespace {

namespace hub = folvex::hub;
using test::errorOf;
using namespace std::chrono_literals;

constexpr int32_t kHubJobFailed = static_cast<int32_t>(0x8004021Du);
constexpr const char* kSource = "clsQORPdfBack.WaitForStatus";

// Runs this thread's queue (the Notifier's events among it) until `done` holds;
// a real-time bound keeps a broken wait from hanging the test (generous: the
// server is a separate process, and a loaded machine under the sanitizers is slow).
bool pumpUntil(const std::function<bool()>& done) {
  return rt::waitPumping(done, std::chrono::steady_clock::now() + 120s);
}

class HubWaitTest : public ::testing::Test {
 protected:
  HubWaitTest() {
    // Every pause of the wait moves the clock itself.
    clock_->setAutoAdvance(true);
    ::setenv("QOR_DEBUG_OUTPUT", trace_.c_str(), 1);
    hub::createWorkflow(server_->paths(), {"WF1"}, "test");
    wf_ = hub::workflowFolders(server_->paths(), "WF1");
    back_ = prepared();
  }
  ~HubWaitTest() override {
    *alive_ = false;
    ::unsetenv("QOR_DEBUG_OUTPUT");
    back_ = nullptr;
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(hubFolder_, ignored);
    std::filesystem::remove_all(traceFolder_, ignored);
    std::filesystem::remove_all(sys::joinPath(sys::tempFolder(), "0000004B.pt"), ignored);
  }

  // A back end for document 75 whose two single-page images were exported into
  // its working directory, set to wait for WF1 of the hub.
  rt::Ref<clsQORPdfBack> prepared() {
    auto back = rt::make<clsQORPdfBack>();
    back->OCDocID = 75;
    back->CreatePDFWorkingDirectory(75, 2);
    back->TIFFWorkingDirectory = sys::joinPath(back->PDFWorkingDirectory, "0000004B");
    sys::createFolders(back->TIFFWorkingDirectory);
    for (int n = 1; n <= 2; ++n)
      sys::writeFile(sys::joinPath(back->TIFFWorkingDirectory, std::to_string(n) + ".tif"),
                     folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4));
    back->TIFFFilesCount = 2;
    back->InputImageType = 995;
    back->InputImageTypeExt = ".tif";
    back->WorkgroupHub = hubFolder_;
    back->Workflow = "WF1";
    back->WatchedFolder = wf_.watchedFolder;
    back->OutputFolder = wf_.outputFolder;
    back->WaitForPDFStatus = true;
    return back;
  }

  // Inside the modal window: one pass of the server, then the events until the
  // wait has an outcome (the window hidden).
  void serverEndsTheJob() {
    user_.inModal([this](forms::Form& f) {
      server_->runOnce();
      EXPECT_TRUE(pumpUntil([&] { return !f.Visible(); })) << status().Label1.Caption();
      endMessage_ = status().Label1.Caption();
    });
  }
  // Looks at the window from this thread's queue, as often as the wait lets the
  // queue run, until its message begins with `start`; then keeps what it showed.
  void watchWindowFor(const std::string& start) {
    look_ = [this, start, alive = alive_] {
      if (!*alive) return;
      if (status().Label1.Caption().rfind(start, 0) == 0) {
        seenMessage_ = status().Label1.Caption();
        seenProgress_ = status().label3.Caption();
        seenVisible_ = status().Visible();
        seenCancelVisible_ = status().get_CancelVisible();
        return;
      }
      rt::Apartment::current()->post(look_);
    };
    rt::Apartment::current()->post(look_);
  }
  // Inside the modal window: one stepwise pass, then the events until the
  // window shows `message`.
  void serverStepShows(const std::string& message) {
    user_.inModal([this, message](forms::Form&) {
      server_->runOnce();
      EXPECT_TRUE(pumpUntil([&] { return status().Label1.Caption() == message; }))
          << status().Label1.Caption() << " instead of " << message << "\n" << traceText();
    });
  }

  std::string traceText() const { return sys::fileExists(trace_) ? sys::readFile(trace_) : std::string(); }
  // How often the trace holds `line` (the handlers' entry and exit lines).
  size_t traced(const std::string& line) const {
    const std::string all = sys::fileExists(trace_) ? sys::readFile(trace_) : std::string();
    size_t n = 0;
    for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++n;
    return n;
  }
  rt::Error waitFails() { return errorOf([&] { back_->MakePDFJobFile(); }); }
  static frmPDFStatus& status() { return frmPDFStatus::instance(); }
  std::string watched(const std::string& name) const { return sys::joinPath(wf_.watchedFolder, name); }
  std::string output(const std::string& name) const { return sys::joinPath(wf_.outputFolder, name); }
  // Asks a Notifier of its own about document 75, once the wait has let its own go.
  bool hubHolds(const std::string& workflow) {
    int32_t exists = 0;
    withNotifier([&](notifier::ICaptureNotifier& n) { n.DoesDocExist(workflow, "OC75", exists); });
    return exists != 0;
  }
  void removeFromHub() {
    withNotifier([&](notifier::ICaptureNotifier& n) {
      int32_t status = 0;
      n.DeleteDocument("WF1", "OC75", status);
    });
  }
  void withNotifier(const std::function<void(notifier::ICaptureNotifier&)>& ask) {
    auto n = rt::CreateObjectAs<notifier::ICaptureNotifier>(notifier::kProgIdCaptureNotifier);
    int32_t status = 0;
    n->NotifierInitialize(hubFolder_, status);
    ask(*n);
    n->NotifierUninitialize(status);
  }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped_{clock_};
  forms::ScriptedUser user_;
  std::string hubFolder_ = sys::createWorkingFolder("hub");
  std::string traceFolder_ = sys::createWorkingFolder("trace");
  std::string trace_ = sys::joinPath(traceFolder_, "trace.txt");
  std::unique_ptr<hub::HubServer> server_ = std::make_unique<hub::HubServer>(hubFolder_);
  hub::Workflow wf_;
  rt::Ref<clsQORPdfBack> back_;
  // The window's message when the events took it down.
  std::string endMessage_;
  // What watchWindowFor saw; the look ends with the fixture.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::function<void()> look_;
  std::string seenMessage_, seenProgress_ = "unread";
  bool seenVisible_ = false, seenCancelVisible_ = true;
};

TEST_F(HubWaitTest, PendingActiveFinishedEndsTheWaitWithThePdfWritten) {
  server_->setStepwise(true);
  // What the window says before the hub has taken the job on; it does not
  // stay over other windows, whatever an earlier use left.
  status().put_AlwaysOnTop(true);
  user_.inModal([](forms::Form&) {
    EXPECT_EQ(status().Label1.Caption(), "Starting PDF conversion process.");
    EXPECT_EQ(status().label3.Caption(), "");
    EXPECT_TRUE(status().get_CancelVisible());
    EXPECT_FALSE(status().get_AlwaysOnTop());
    EXPECT_FALSE(status().TopMost());
  });
  serverStepShows("Document 'OC75' submitted to workflow 'WF1'. ");
  serverStepShows("Processing document 'OC75' in workflow 'WF1'. ");
  serverStepShows("Processing has finished.");
  serverEndsTheJob();
  back_->MakePDFJobFile();
  user_.expectDone();
  EXPECT_EQ(back_->JobStatus, 1);
  EXPECT_EQ(status().Label1.Caption(), "Finished processing document 'OC75'. ");
  EXPECT_FALSE(status().Visible());
  EXPECT_FALSE(status().get_CancelVisible());
  EXPECT_TRUE(sys::fileExists(output("OC75.pdf")));
  EXPECT_FALSE(back_->Notifier) << "the job drop lets the Notifier go";
}

TEST_F(HubWaitTest, AnUnusableHubOrWorkflowFailsBeforeAnythingIsDropped) {
  struct Case {
    std::function<void()> arrange;
    std::string description;
    bool cancelShown;  // an unusable workflow hides Cancel, an unusable hub does not
  };
  const Case cases[] = {
      {[&] { back_->WorkgroupHub = sys::joinPath(hubFolder_, "missing"); },
       "Folvex Capture workgroup hub is invalid or directory path is incorrect. ", true},
      {[&] { hub::setPipeStatus(server_->paths(), "WF1", hub::pipe::Locked); }, "'WF1' workflow is locked. ", false},
      {[&] { back_->Workflow = "NOPE"; }, "Folvex Capture workflow does not exist. ", false},
  };
  for (const Case& c : cases) {
    back_ = prepared();
    c.arrange();
    const rt::Error e = waitFails();  // no modal step: the window must not come up
    EXPECT_EQ(e.number(), kHubJobFailed);
    EXPECT_EQ(e.source(), kSource);
    EXPECT_EQ(e.description(), c.description);
    EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
    EXPECT_TRUE(back_->TIFFWorkingDirectory.empty()) << "the working directory goes on failure";
    EXPECT_EQ(status().get_CancelVisible(), c.cancelShown) << c.description;
    EXPECT_FALSE(status().Visible());
  }
}

// Every failing ending of the hub, with and without DeleteOnHung: the message,
// what stays on the hub and which files go.
TEST_F(HubWaitTest, EachFailingEndingGivesItsMessageAndCleanUp) {
  using hub::Ending;
  struct Case {
    hub::Outcome outcome;
    bool deleteOnHung;
    std::string description;
    bool stillOnHub;
    bool pdfKept;
    const char* window;  // the message the window was left with; nullptr: not looked at
  };
  const std::string errors = "  0: Page 2 unreadable  1: Font missing";
  const char* finishedWithErrors = "Document 'OC75' finished with errors.  ";
  const char* hung = "Document 'OC75' in workflow 'WF1' is hung.  ";
  const Case cases[] = {
      {{Ending::FinishedWithErrors, {"Page 2 unreadable", "Font missing"}}, false,
       "Processing error has occurred.  Document 'OC75' is in error.  " + errors + " ", false, false,
       finishedWithErrors},
      {{Ending::FinishedWithErrors, {"Page 2 unreadable", "Font missing"}}, true,
       "Processing error has occurred.  Document 'OC75' was removed from Folvex Capture." + errors + " ", false, true,
       finishedWithErrors},
      {{Ending::Hung, {"Page 2 unreadable", "Font missing"}}, false,
       "Processing error has occurred.  Document 'OC75' is in error.  " + errors + " ", true, false, hung},
      {{Ending::Hung, {"Page 2 unreadable", "Font missing"}}, true,
       "Processing error has occurred.  Document 'OC75' was removed from Folvex Capture." + errors + " ", false,
       false, hung},
      {{Ending::Vanishes}, false, "Document 'OC75' in workflow 'WF1' was canceled. ", false, false, nullptr},
      // A status that stays unknown is read again for a while, then given up.
      {{Ending::Stays, {}, 0}, false, "OC75 ActiveDocLogChanged - Unknown status was encountered or retries failed. ",
       true, false, "Document 'OC75' in workflow 'WF1' is waiting for status."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    back_ = prepared();
    back_->DeleteOnHung = c.deleteOnHung;
    server_->setOutcome(c.outcome);
    // Other documents whose names begin with the same characters stay.
    for (int other = 750; other <= 759; ++other) {
      sys::writeFile(watched("OC" + std::to_string(other) + ".tif.job"), "[Metadata]\r\n");
      sys::writeFile(output("OC" + std::to_string(other) + ".pdf"), "%PDF");
    }
    serverEndsTheJob();
    const rt::Error e = waitFails();
    EXPECT_EQ(e.number(), kHubJobFailed);
    EXPECT_EQ(e.source(), kSource);
    EXPECT_EQ(e.description(), c.description);
    EXPECT_EQ(hubHolds("WF1"), c.stillOnHub);
    EXPECT_EQ(sys::fileExists(output("OC75.pdf")), c.pdfKept);
    EXPECT_TRUE(sys::listFolder(wf_.watchedFolder, "OC75.*").empty());
    EXPECT_TRUE(sys::listFolder(wf_.watchedFolder, "OC75_*").empty());
    EXPECT_EQ(sys::listFolder(wf_.watchedFolder, "OC75?.tif.job").size(), 10u);
    EXPECT_EQ(sys::listFolder(wf_.outputFolder, "OC75?.pdf").size(), 10u);
    EXPECT_FALSE(status().Visible());
    if (c.window) {
      EXPECT_EQ(endMessage_, c.window);
    }
    // Clear the hub for the next case.
    removeFromHub();
    std::error_code ignored;
    std::filesystem::remove(output("OC75.pdf"), ignored);
  }
}

// A document in neither log is looked for twelve times, a second apart, before
// the wait gives it up as cancelled.
TEST_F(HubWaitTest, AVanishedDocumentEndsTheWaitOnTheTwelfthPassWithoutAMatch) {
  server_->setOutcome({hub::Ending::Vanishes});
  serverEndsTheJob();
  EXPECT_EQ(waitFails().description(), "Document 'OC75' in workflow 'WF1' was canceled. ");
  const std::string t = traceText();
  const std::string miss = "Not in Active or Finished. Status should be closed. nCount: ";
  EXPECT_NE(t.find(miss + "11\r\n"), std::string::npos) << t;
  EXPECT_EQ(t.find(miss + "12\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\r\nWaitForStatus: JobStatus: PDF Job Cancelled\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find(" trap: JobStatus = 4\r\n"), std::string::npos) << t;
}

// "Finished with errors" in the active log keeps the window up: the finished log
// decides the outcome.
TEST_F(HubWaitTest, FinishedWithErrorsInTheActiveLogWaitsForTheFinishedLog) {
  server_->setOutcome({hub::Ending::FinishedWithErrors, {"Page 2 unreadable"}});
  server_->setStepwise(true);
  serverStepShows("Document 'OC75' submitted to workflow 'WF1'. ");
  serverStepShows("Processing document 'OC75' in workflow 'WF1'. ");
  serverStepShows("Document 'OC75' finished with errors.  ");
  user_.inModal([this](forms::Form& f) {
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(back_->JobStatus, 2);
  });
  serverEndsTheJob();
  EXPECT_EQ(waitFails().description(),
            "Processing error has occurred.  Document 'OC75' is in error.    0: Page 2 unreadable ");
}

TEST_F(HubWaitTest, ADocumentFiledUnderAnotherWorkflowIsRemovedFromIt) {
  server_->setStepwise(true);
  server_->setOutcome({hub::Ending::Finished, {}, 0, "WF2"});
  serverEndsTheJob();
  const rt::Error e = waitFails();
  EXPECT_EQ(e.number(), kHubJobFailed);
  EXPECT_EQ(e.description(), "Document 'OC75' submitted to workflow 'WF2'.  Expected workflow 'WF1'. ");
  EXPECT_EQ(back_->JobStatus, 6);
  EXPECT_FALSE(hubHolds("WF2"));
}

// Finished under another workflow (which shares the output folder): the PDF it
// left in the output folder goes, other documents' files stay.
TEST_F(HubWaitTest, ADocumentFinishedUnderAnotherWorkflowLeavesNoOutputBehind) {
  server_->setStepwise(true);
  server_->setOutcome({hub::Ending::Finished, {}, 0, "WF2"});
  sys::writeFile(output("OC75.pdf"), "%PDF");
  sys::writeFile(output("OC750.pdf"), "%PDF");
  user_.inModal([this](forms::Form& f) {
    server_->runOnce();  // pending under WF2
    // An earlier run of the document, finished under WF2.
    hub::SystemLog earlier(server_->paths(), "OTHER", "OTHER", "test");
    earlier.finish(earlier.submit("OC75", "WF2", "test"), "OC75", hub::docstatus::Finished, "");
    EXPECT_TRUE(pumpUntil([&] { return !f.Visible(); })) << status().Label1.Caption();
  });
  const rt::Error e = waitFails();
  EXPECT_EQ(e.number(), kHubJobFailed);
  EXPECT_EQ(e.description(), "Document 'OC75' submitted to workflow 'WF2'.  Expected workflow 'WF1'. ");
  EXPECT_EQ(back_->JobStatus, 6);
  EXPECT_FALSE(sys::fileExists(output("OC75.pdf")));
  EXPECT_TRUE(sys::fileExists(output("OC750.pdf")));
}

TEST_F(HubWaitTest, CancelWhileActiveRemovesTheDocumentFromTheHub) {
  server_->setStepwise(true);
  serverStepShows("Document 'OC75' submitted to workflow 'WF1'. ");
  serverStepShows("Processing document 'OC75' in workflow 'WF1'. ");
  user_.clickOn("cmdCancel");
  watchWindowFor("Canceling");
  const rt::Error e = waitFails();
  user_.expectDone();
  EXPECT_EQ(e.number(), kHubJobFailed);
  EXPECT_EQ(e.description(), "Document 'OC75' was removed from Folvex Capture. ");
  EXPECT_FALSE(hubHolds("WF1"));
  EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
  EXPECT_FALSE(status().Visible());
  // While the document was being removed the window stayed up, without Cancel.
  EXPECT_EQ(seenMessage_, "Canceling document 'OC75'. Please wait.");
  EXPECT_EQ(seenProgress_, "");
  EXPECT_TRUE(seenVisible_);
  EXPECT_FALSE(seenCancelVisible_);

  // The next wait in this thread starts with the cancelled flag clear.
  back_ = prepared();
  server_->setStepwise(false);
  serverEndsTheJob();
  back_->MakePDFJobFile();
  EXPECT_EQ(back_->JobStatus, 1);
}

// A window closed with its close box gives up the wait as Cancel does, instead
// of ending it as a success without a PDF.
TEST_F(HubWaitTest, ClosingTheWindowIsACancel) {
  user_.closeModal();
  const rt::Error e = waitFails();
  EXPECT_EQ(e.number(), kHubJobFailed);
  EXPECT_EQ(e.description(), "Document 'OC75' was removed from Folvex Capture. ");
  EXPECT_TRUE(status().loaded());
}

// Cancel pressed once the hub has finished the job, before its events came in:
// the finished log decides.
TEST_F(HubWaitTest, CancelAfterTheFinishIsIgnored) {
  user_.inModal([this](forms::Form& f) {
    server_->runOnce();
    user_.click(status().cmdCancel);
    EXPECT_FALSE(f.Visible());
  });
  back_->MakePDFJobFile();
  EXPECT_EQ(back_->JobStatus, 1);
  EXPECT_TRUE(sys::fileExists(output("OC75.pdf")));
}

// A finished-log status the wait does not know keeps the window up; Cancel then
// ends the wait with the unknown-status outcome, not as a success. (The active
// log's change that follows the finished one, delivered with it, sets the job's
// status back to 1 while the window stays: only the outcome is compared.)
TEST_F(HubWaitTest, AnUnknownFinishedStatusWaitsAndCancelGivesItsOutcome) {
  server_->setOutcome({hub::Ending::FinishedWithStatus, {}, 254});
  user_.inModal([this](forms::Form& f) {
    server_->runOnce();
    EXPECT_TRUE(pumpUntil([&] { return status().Label1.Caption() == "Finished PDF process unknown: 0"; }));
    EXPECT_TRUE(f.Visible());
    user_.click(status().cmdCancel);
  });
  const rt::Error e = waitFails();
  EXPECT_EQ(e.description(), "OC75 ActiveDocLogChanged - Unknown status was encountered or retries failed. ");
}

// A finished-log entry that an earlier release of the same document left decides
// nothing about this job, even when another document's finish makes the wait
// read the finished log while this job is still pending.
TEST_F(HubWaitTest, AnEarlierReleaseOfTheDocumentInTheFinishedLogIsNotThisJob) {
  server_->setOutcome({hub::Ending::FinishedWithErrors, {"earlier failure"}});
  serverEndsTheJob();
  EXPECT_EQ(waitFails().number(), kHubJobFailed);

  back_ = prepared();
  server_->setOutcome({hub::Ending::Finished});
  server_->setStepwise(true);
  serverStepShows("Document 'OC75' submitted to workflow 'WF1'. ");
  user_.inModal([this](forms::Form& f) {
    // Another machine's document finishes.
    hub::SystemLog other(server_->paths(), "OTHER", "OTHER", "test");
    other.finish(other.submit("OC9", "WF1", "test"), "OC9", hub::docstatus::Finished, "");
    const size_t scans = traced("clsQORPDFBack.FinishedDocLogChanged: ");
    EXPECT_TRUE(pumpUntil([&] { return traced("clsQORPDFBack.FinishedDocLogChanged: ") >= scans + 2; }));
    EXPECT_TRUE(f.Visible()) << status().Label1.Caption();
  });
  serverStepShows("Processing document 'OC75' in workflow 'WF1'. ");
  serverStepShows("Processing has finished.");
  serverEndsTheJob();
  back_->MakePDFJobFile();
  EXPECT_EQ(back_->JobStatus, 1);
  EXPECT_EQ(status().Label1.Caption(), "Finished processing document 'OC75'. ");
}

// Cancelled before the hub took the job on: the ticket, the page copies and the
// end marker are still in the watched folder and go, those of other documents
// whose names begin alike stay.
TEST_F(HubWaitTest, ACancelBeforeTheHubTookTheJobRemovesWhatWasDroppedAndNothingElse) {
  const std::vector<std::string> others = {"OC750.tif.job", "OC750_00001.tif", "OC750.tif.end", "OC7_00001.tif"};
  for (const std::string& name : others) sys::writeFile(watched(name), "other");
  user_.inModal([this](forms::Form&) {
    for (const char* name : {"OC75.tif.job", "OC75_00001.tif", "OC75_00002.tif", "OC75.tif.end"})
      EXPECT_TRUE(sys::fileExists(watched(name))) << name;
    user_.click(status().cmdCancel);
  });
  const rt::Error e = waitFails();
  user_.expectDone();
  EXPECT_EQ(e.description(), "Document 'OC75' was removed from Folvex Capture. ");
  std::vector<std::string> left;
  for (const sys::DirEntry& entry : sys::listFolder(wf_.watchedFolder)) left.push_back(entry.name);
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST_F(HubWaitTest, AFailedDropKeepsItsNumberAndReleasesTheNotifier) {
  sys::deleteFile(sys::joinPath(back_->TIFFWorkingDirectory, "2.tif"));
  const rt::Error e = waitFails();
  EXPECT_EQ(e.number(), rt::err::FileNotFound);
  EXPECT_EQ(e.source(), kSource);
  EXPECT_NE(e.description().find(" Line: 1 File: "), std::string::npos) << e.description();
  EXPECT_FALSE(back_->Notifier);
  EXPECT_FALSE(sys::fileExists(watched("OC75.tif.end")));
}

}  // namespace
}  // namespace pdfserv

namespace pdfserv {
namespace {

// On the real clock, against the hub server as a process of its own: the events
// of the job's conversion end the wait.
TEST(HubWaitRealClockTest, AJobConvertedByAHubServerProcessEndsTheWait) {
  sys::ScopedClock realClock(std::make_shared<sys::RealClock>());
  const std::string hubFolder = sys::createWorkingFolder("hub");
  const std::shared_ptr<sys::Process> setup =
      sys::Process::start({QORHUBSERVER_PATH, hubFolder, "--create-workflow", "WF1"});
  ASSERT_TRUE(setup->wait(60000));
  ASSERT_EQ(setup->exitCode(), 0);
  const std::string stopFile = sys::joinPath(hubFolder, "stop");
  const std::shared_ptr<sys::Process> server =
      sys::Process::start({QORHUBSERVER_PATH, hubFolder, "--stop-file", stopFile, "--poll-ms", "100"});

  auto back = rt::make<clsQORPdfBack>();
  back->OCDocID = 76;
  back->CreatePDFWorkingDirectory(76, 1);
  back->TIFFWorkingDirectory = sys::joinPath(back->PDFWorkingDirectory, "0000004C");
  sys::createFolders(back->TIFFWorkingDirectory);
  sys::writeFile(sys::joinPath(back->TIFFWorkingDirectory, "1.tif"),
                 folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4));
  back->TIFFFilesCount = 1;
  back->InputImageType = 995;
  back->InputImageTypeExt = ".tif";
  back->WorkgroupHub = hubFolder;
  back->Workflow = "WF1";
  const std::string workflowFolder = sys::joinPath(hubFolder, "WORKFLOWS/WF1");
  back->WatchedFolder = sys::joinPath(workflowFolder, "IN");
  back->OutputFolder = sys::joinPath(workflowFolder, "OUT");
  back->WaitForPDFStatus = true;

  // No scripted user: the window's own modal loop runs until the events end it.
  const rt::Error e = errorOf([&] { back->MakePDFJobFile(); });
  sys::writeFile(stopFile, "");
  EXPECT_TRUE(server->wait(60000));
  EXPECT_EQ(e.number(), 0) << e.description();
  EXPECT_EQ(back->JobStatus, 1);
  EXPECT_TRUE(sys::fileExists(sys::joinPath(back->OutputFolder, "OC76.pdf")));
  back = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(hubFolder, ignored);
}

}  // namespace
}  // namespace pdfserv

// The hub status wait: the job is dropped into the workflow's watched folder and
// followed through the hub's active and finished logs until the hub has ended it
// or the person gives up.
//
// Everything runs on the release script's thread. The Notifier's watch threads
// call the two handlers on this thread whenever it lets messages through: in the
// status window's modal loop, in every pause and while a call into the Notifier
// waits. A handler can therefore run inside another handler's pause or Notifier
// call; the flags below let a nested handler's decision stand.
#include <vector>

#include "Common/QORPDFLib/PdfBackErrors.h"
#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Common/QORPDFLib/frmPDFStatus.h"
#include "Notifier/NotifierTypes.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

using notifier::NE_SUCCESS;

// All unrecognised reads of one active-log event count together; a status that
// stays "not yet known" (0) counts too, so that neither can hold the wait forever.
constexpr int kMaxStatusRereads = 150;
// Passes of one active-log event that miss the document before it counts as vanished.
constexpr int kMaxMisses = 10;
constexpr int64_t kUnknownStatusPauseMs = 500;

std::string say(int32_t id) { return strings().load(id); }

std::string timeOfDay() { return rt::Format(rt::Variant(sys::toDate(sys::clock().now())), "hh:mm:ss"); }

}  // namespace

// Forwards the Notifier's two log events to the back end while the wait runs.
// The Notifier holds the sink; the back end cuts it off before it lets the
// Notifier go, so a late event finds no back end.
class clsQORPdfBack::NotifierSink : public notifier::_ICaptureNotifierEvents {
 public:
  explicit NotifierSink(clsQORPdfBack* back) : back_(back) {}
  void ActiveDocLogChanged() override {
    if (back_) back_->Notifier_ActiveDocLogChanged();
  }
  void FinishedDocLogChanged() override {
    if (back_) back_->Notifier_FinishedDocLogChanged();
  }
  void detach() { back_ = nullptr; }

 private:
  clsQORPdfBack* back_;
};

clsQORPdfBack::~clsQORPdfBack() { ReleaseNotifier(); }

void clsQORPdfBack::ReleaseNotifier() {
  if (m_oSink) static_cast<NotifierSink&>(*m_oSink).detach();
  m_oSink = nullptr;
  // The last reference stops the watch threads, with a pumping wait.
  Notifier = nullptr;
}

std::string clsQORPdfBack::DocumentName() const { return "OC" + std::to_string(OCDocID); }

bool clsQORPdfBack::WaitDecided() const {
  return m_bWaitOver || m_bWaitDecided || rt::CBool(frmPDFStatus::instance().get_WaitCancelled());
}

void clsQORPdfBack::DecideWait() {
  m_bWaitDecided = true;
  frmPDFStatus::instance().Hide();
}

void clsQORPdfBack::ShowWaitMessage(const std::string& message) {
  std::string progress;
  frmPDFStatus::instance().SetCaptions(message, progress);
}

void clsQORPdfBack::RemoveDocumentFiles(const std::string& folder) {
  // The ticket, page copies and end marker ("OC75.tif.job", "OC75_00001.tif")
  // and the hub's output ("OC75.pdf"); never "OC750..." of another document.
  const std::string name = DocumentName();
  for (const char* pattern : {".*", "_*"}) {
    try {
      for (const sys::DirEntry& e : sys::listFolder(folder, name + pattern)) {
        if (e.isFolder()) continue;
        try {
          sys::deleteFile(sys::joinPath(folder, e.name));
        } catch (const rt::Error&) {
        }
      }
    } catch (const rt::Error&) {
    }
  }
}

void clsQORPdfBack::WaitForStatus(HubJobRecord& record) {
  const std::string procedure = "clsQORPDFBack.WaitForStatus: ";
  const std::string source = "clsQORPdfBack.WaitForStatus";
  m_oLog->FunctionAutoLog(procedure + timeOfDay());
  const std::string name = DocumentName();
  std::string outcome;
  int line = 0;
  m_bJobDropped = m_bWaitDecided = m_bWaitOver = false;
  m_strWrongWorkflow.clear();

  // Every failing end: the outcome message, after its clean-up.
  auto fail = [&](int32_t number) {
    m_bWaitOver = true;
    frmPDFStatus::instance().Hide();
    m_oLog->VariableLog("trap: JobStatus", rt::Variant(JobStatus));
    m_oLog->FunctionExitLog(procedure + timeOfDay());
    rt::raise(number, source, outcome + " ");
  };

  try {
    line = 1;
    ReleaseNotifier();
    // A fresh load: a Cancel of an earlier wait must not end this one.
    line = 2;
    forms::Unload(frmPDFStatus::instance());
    rt::Ref<frmPDFStatus> window(&frmPDFStatus::instance());
    window->put_CancelVisible(true);
    window->put_AlwaysOnTop(false);
    ShowWaitMessage(say(text::kWaitStarting));

    line = 4;
    Notifier = rt::CreateObjectAs<notifier::ICaptureNotifier>(notifier::kProgIdCaptureNotifier);
    m_oSink = rt::make<NotifierSink>(this);
    rt::queryInterface<notifier::ICaptureNotifierEventSource>(Notifier)->Advise(m_oSink);
    int32_t status = 0;
    Notifier->NotifierInitialize(record.WorkgroupHub, status);
    rt::DoEvents();
    line = 5;
    if (status != NE_SUCCESS) {
      NotifierStatusMessage(status, outcome);
      m_oLog->StringLog(outcome + " Not NE_SUCCESS status after NotifierInitialize: " + std::to_string(status));
      fail(back::code::HubJobFailed);
    }

    line = 6;
    JobStatus = 1;
    line = 7;
    std::string workflowMessage;
    if (GetWorkflowStatus(Workflow, workflowMessage)) {
      outcome = workflowMessage;
      window->put_CancelVisible(false);
      fail(back::code::HubJobFailed);
    }

    // The drop and the modal display: a failure keeps its number.
    try {
      line = 8;
      // Finished-log records from before the drop belong to earlier releases.
      Notifier->get_NumFinishedLogEntries(m_lFinishedAtDrop);
      CreateJobFile(record, InputImageTypeExt);
      MoveToWatchedFolder(WatchedFolder, TIFFFilesCount, TIFFWorkingDirectory, "/" + name, InputImageTypeExt,
                          InputImageType);
      m_bJobDropped = true;
      line = 9;
      if (!m_bWaitDecided) window->Show(forms::vbModal);
    } catch (const rt::Error& e) {
      // The description the failure had is kept when there is no outcome yet.
      outcome = outcome.empty() ? e.description() : outcome;
      fail(e.number());
    }
    m_bWaitOver = true;

    // Step 10: a display that ended without an outcome was cancelled (Cancel,
    // or the window closed another way), unless the hub has finished the job by
    // now; the finished log then decides, not a job status the handlers may not
    // have caught up with.
    line = 10;
    const bool cancelled = rt::CBool(window->get_WaitCancelled()) || !m_bWaitDecided;
    if (cancelled && !m_bWaitDecided && InFinishedLog(name, Workflow, m_lFinishedAtDrop)) {
      ScanFinishedLog();
    } else if (cancelled && !m_bWaitDecided) {
      line = 11;
      ShowWaitMessage(say(text::kWaitCanceling) + name + "'. " + say(text::kWaitPleaseWait));
      window->put_CancelVisible(false);
      window->Show(forms::vbModeless);
      WaitSeconds(1);
      DeletePDFDocument(name, Workflow);
      outcome = say(text::kWaitDocument) + name + say(text::kWaitRemoved);
      Notifier->NotifierUninitialize(status);
      WaitSeconds(1);
      RemoveDocumentFiles(WatchedFolder);
      fail(back::code::HubJobFailed);
    }

    line = 12;
    outcome = WaitOutcome(JobStatus);
    if (!outcome.empty()) fail(back::code::HubJobFailed);
    window->put_CancelVisible(false);
    window->Hide();
    m_oLog->VariableLog("JobStatus", rt::Variant(JobStatus));
    m_oLog->FunctionExitLog(procedure + timeOfDay());
  } catch (const rt::Error& e) {
    if (e.source() == source) throw;
    m_bWaitOver = true;
    m_oLog->VariableLog("trap2: JobStatus", rt::Variant(JobStatus));
    m_oLog->FunctionExitLog(procedure + timeOfDay());
    try {
      frmPDFStatus::instance().put_CancelVisible(false);
      frmPDFStatus::instance().Hide();
    } catch (const rt::Error&) {
    }
    rt::raise(e.number(), source, e.description() + " Line: " + std::to_string(line));
  }
}

// The table of outcomes after the waiting stage; empty text is success.
std::string clsQORPdfBack::WaitOutcome(int16_t status) {
  const std::string name = DocumentName();
  const std::string document = say(text::kWaitDocument) + name;
  switch (status) {
    case 2:
    case 3: {
      const std::string errors = status == 3 ? GetPDFErrors(name, Workflow)
                                             : GetPDFFinishedErrors(name, Workflow, m_lFinishedAtDrop);
      RemoveDocumentFiles(WatchedFolder);
      if (DeleteOnHung) {
        DeletePDFDocument(name, Workflow);
        return say(text::kWaitProcessingError) + document + say(text::kWaitRemoved) + errors;
      }
      if (status == 2) RemoveDocumentFiles(OutputFolder);
      return say(text::kWaitProcessingError) + document + say(text::kWaitInError) + errors;
    }
    case 5:
      RemoveDocumentFiles(WatchedFolder);
      return name + " ActiveDocLogChanged - Unknown status was encountered or retries failed.";
    case 4:
      if (InActiveLog(name, Workflow)) DeletePDFDocument(name, Workflow);
      RemoveDocumentFiles(WatchedFolder);
      return document + say(text::kWaitInWorkflow) + Workflow + say(text::kWaitCanceled);
    case 6:
      if (InActiveLog(name, m_strWrongWorkflow)) DeletePDFDocument(name, m_strWrongWorkflow);
      if (InFinishedLog(name, m_strWrongWorkflow, m_lFinishedAtDrop)) RemoveDocumentFiles(OutputFolder);
      return document + say(text::kWaitSubmittedTo) + m_strWrongWorkflow + say(text::kWaitExpectedWorkflow) +
             Workflow + say(text::kWaitQuoteEnd);
    default: {
      int32_t uninitialized = 0;
      Notifier->NotifierUninitialize(uninitialized);
      std::string message;
      if (!NotifierStatusMessage(uninitialized, message)) return message;
      return {};
    }
  }
}

void clsQORPdfBack::Notifier_ActiveDocLogChanged() {
  const std::string procedure = "clsQORPDFBack.ActiveDocLogChanged: ";
  m_oLog->FunctionAutoLog(procedure + timeOfDay());
  const std::string name = DocumentName();
  // Before the end marker is written the hub cannot know the job, and once the
  // waiting stage is over nothing may change its outcome.
  if (m_bJobDropped && !WaitDecided() && Notifier) {
    try {
      JobStatus = 1;
      int misses = 0;
      int rereads = 0;
      for (;;) {
        int32_t count = 0;
        Notifier->get_NumActiveLogEntries(count);
        bool found = false;
        bool ended = false;
        for (int32_t i = 1; i <= count && !ended; ++i) {
          bool again = true;
          while (again && !ended) {
            again = false;
            int32_t status = 0;
            m_oDocRecord = nullptr;
            Notifier->GetActiveLogEntry(i, m_oDocRecord, status);
            if (status != NE_SUCCESS || !m_oDocRecord) {
              std::string message;
              NotifierStatusMessage(status, message);
              m_oLog->StringLog(message);
              ended = true;
              break;
            }
            const std::string entryName = m_oDocRecord->get_DocName();
            const std::string entryWorkflow = m_oDocRecord->get_Workflow();
            const int32_t docStatus = m_oDocRecord->get_Status();
            m_oLog->StringLog("ActiveDocLogChanged: " + std::to_string(i) + " " + entryName + " " + entryWorkflow +
                              " " + std::to_string(docStatus));
            if (entryName == name && entryWorkflow == Workflow) {
              found = true;
              const std::string document = say(text::kWaitDocument) + entryName;
              switch (docStatus) {
                case notifier::DS_PENDING:
                  ShowWaitMessage(document + say(text::kWaitSubmittedTo) + entryWorkflow + "'. ");
                  break;
                case notifier::DS_ACTIVE:
                  ShowWaitMessage(say(text::kWaitProcessing) + entryName + say(text::kWaitInWorkflow) +
                                  entryWorkflow + "'. ");
                  break;
                case notifier::DS_FINISHED:
                  ShowWaitMessage(say(text::kWaitFinishedShort));
                  JobStatus = 1;
                  break;
                case notifier::DS_FINISHEDHADERRORS:
                  // The finished log decides; the window stays.
                  ShowWaitMessage(document + say(text::kWaitFinishedWithErrors));
                  JobStatus = 2;
                  break;
                case notifier::DS_HUNG:
                  ShowWaitMessage(document + say(text::kWaitInWorkflow) + entryWorkflow + say(text::kWaitHung));
                  JobStatus = 3;
                  DecideWait();
                  ended = true;
                  break;
                default:
                  // 0 is a status not yet known, read again after a second; any
                  // other is unrecognised, read again after half a second. Both
                  // count, and a cancelled wait stops the reading.
                  if (docStatus == 0)
                    ShowWaitMessage(document + say(text::kWaitInWorkflow) + entryWorkflow +
                                    say(text::kWaitWaitingForStatus));
                  if (rereads > kMaxStatusRereads) {
                    JobStatus = 5;
                    DecideWait();
                    ended = true;
                    break;
                  }
                  ++rereads;
                  m_oDocRecord = nullptr;
                  if (docStatus == 0)
                    WaitSeconds(1);
                  else
                    sys::clock().pause(kUnknownStatusPauseMs);
                  if (WaitDecided()) {
                    ended = true;
                    break;
                  }
                  again = true;
                  break;
              }
            } else if (entryName == name) {
              JobStatus = 6;
              m_strWrongWorkflow = entryWorkflow;
            }
          }
          m_oDocRecord = nullptr;
        }
        if (found || ended) break;

        // Not in the active log: finished meanwhile, or gone.
        WaitSeconds(1);
        if (WaitDecided()) break;
        if (InFinishedLog(name, Workflow, m_lFinishedAtDrop) || InActiveLog(name, Workflow)) break;
        m_oLog->StringLog("Not in Active or Finished. Status should be closed. nCount: " + std::to_string(misses));
        if (misses > kMaxMisses) {
          if (JobStatus != 6) JobStatus = 4;
          if (JobStatus == 4) m_oLog->StringLog("WaitForStatus: JobStatus: PDF Job Cancelled");
          DecideWait();
          break;
        }
        ++misses;
      }
    } catch (const rt::Error&) {
      // A handler never raises; the wait goes on.
    }
  }
  m_oDocRecord = nullptr;
  m_oLog->FunctionExitLog(procedure + timeOfDay());
}

void clsQORPdfBack::Notifier_FinishedDocLogChanged() {
  const std::string procedure = "clsQORPDFBack.FinishedDocLogChanged: ";
  m_oLog->FunctionAutoLog(procedure + timeOfDay());
  if (m_bJobDropped && !WaitDecided() && Notifier) {
    try {
      ScanFinishedLog();
    } catch (const rt::Error&) {
    }
  }
  m_oDocRecord = nullptr;
  m_oLog->FunctionExitLog(procedure + timeOfDay());
}

// The finished log, newest first, down to the first record written after the
// drop: an entry of an earlier release of the same document decides nothing.
void clsQORPdfBack::ScanFinishedLog() {
  const std::string name = DocumentName();
  int32_t count = 0;
  Notifier->get_NumFinishedLogEntries(count);
  for (int32_t record = count; record > m_lFinishedAtDrop && record >= 1; --record) {
    int32_t status = 0;
    m_oDocRecord = nullptr;
    Notifier->GetFinishedLogEntry(record, m_oDocRecord, status);
    if (status != NE_SUCCESS || !m_oDocRecord) {
      std::string message;
      NotifierStatusMessage(status, message);
      m_oLog->StringLog("FinishedDocLogChanged: " + message);
      continue;
    }
    const std::string entryName = m_oDocRecord->get_DocName();
    const std::string entryWorkflow = m_oDocRecord->get_Workflow();
    if (entryName != name || entryWorkflow != Workflow) continue;
    const int32_t docStatus = m_oDocRecord->get_Status();
    m_oLog->StringLog("FinishedDocLogChanged: " + std::to_string(record) + " " + entryName + " " + entryWorkflow +
                      " " + std::to_string(docStatus));
    if (docStatus == notifier::DS_FINISHED) {
      ShowWaitMessage(say(text::kWaitFinished) + entryName + "'. ");
      JobStatus = 1;
      DecideWait();
      break;
    }
    if (docStatus == notifier::DS_FINISHEDHADERRORS) {
      ShowWaitMessage(say(text::kWaitDocument) + entryName + say(text::kWaitFinishedWithErrors));
      JobStatus = 2;
      DecideWait();
      break;
    }
    ShowWaitMessage(say(text::kWaitFinishedUnknown) + std::to_string(docStatus));
    JobStatus = 5;
  }
  m_oDocRecord = nullptr;
}

}  // namespace pdfserv

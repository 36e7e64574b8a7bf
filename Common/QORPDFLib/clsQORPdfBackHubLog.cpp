// The questions the hub status wait asks the workgroup hub through the back
// end's Notifier: what a status means, whether the workflow takes jobs, whether
// a document is in the active or the finished log, which error texts the hub
// holds for it, and its removal. None of them raises: a failure becomes the
// answer, so that the wait can always reach its outcome.
#include <algorithm>
#include <optional>

#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Notifier/NotifierTypes.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"

namespace pdfserv {
namespace {

using notifier::NE_SUCCESS;

// The Notifier of the wait; a back end without one fails every call (91).
notifier::ICaptureNotifier& hub(const rt::Ref<notifier::ICaptureNotifier>& n) {
  if (!n) rt::raise(rt::err::ObjectNotSet, "clsQORPdfBack", "Object variable or With block variable not set");
  return *n;
}

std::string timeOfDay() { return rt::Format(rt::Variant(sys::toDate(sys::clock().now())), "hh:mm:ss"); }

bool matches(notifier::ICaptureDocRecord& r, const std::string& docName, const std::string& workflow) {
  return r.get_DocName() == docName && r.get_Workflow() == workflow;
}

int32_t logCount(notifier::ICaptureNotifier& n, bool finished) {
  int32_t count = 0;
  if (finished)
    n.get_NumFinishedLogEntries(count);
  else
    n.get_NumActiveLogEntries(count);
  return count;
}

// Fetches an entry of the active or finished log into `slot`, releasing the
// record held there first.
void fetchEntry(notifier::ICaptureNotifier& n, bool finished, int32_t i, rt::Ref<notifier::ICaptureDocRecord>& slot,
                int32_t& status) {
  slot = nullptr;
  if (finished)
    n.GetFinishedLogEntry(i, slot, status);
  else
    n.GetActiveLogEntry(i, slot, status);
}

// The error texts of an ErrorList, "|"-separated by the hub, appended as
// "  j: text"; a list that cannot be read adds nothing.
void appendErrors(notifier::ICaptureNotifier& n, qorlib::_clsQORLog& log, const std::string& errorList,
                  std::string& out) {
  std::optional<std::string> texts;
  n.GetErrorStrings(errorList, texts);
  if (!texts) return;
  int32_t j = 0;
  for (const std::string& text : rt::split(*texts, "|")) {
    out += "  " + std::to_string(j) + ": " + text;
    log.StringLog(std::to_string(j) + " " + text);
    ++j;
  }
}

}  // namespace

bool clsQORPdfBack::NotifierStatusMessage(int32_t status, std::string& message) {
  const bool known = status >= notifier::NE_SUCCESS && status <= notifier::NE_QUERYFAILURE;
  message = strings().load(known ? text::kNotifierStatusBase + 2 * status : text::kNotifierStatusUnknown);
  return status == NE_SUCCESS;
}

bool clsQORPdfBack::GetWorkflowStatus(const std::string& workflow, std::string& message) {
  m_oLog->FunctionAutoLog("clsQORPDFBack.GetWorkflowStatus");
  // A call that fails leaves the status unset, which reads as an unknown status.
  int32_t status = 0;
  int32_t wfStatus = 0;
  try {
    hub(Notifier).GetWorkflowStatus(workflow, wfStatus, status);
  } catch (const rt::Error&) {
    status = 0;
  }
  bool cannotTakeJobs = true;
  if (status != NE_SUCCESS) {
    NotifierStatusMessage(status, message);
  } else {
    int32_t id = text::kWorkflowUnknown;
    switch (wfStatus) {
      case notifier::WS_ACTIVE:
        id = text::kWorkflowReady;
        cannotTakeJobs = false;
        break;
      case notifier::WS_CAPPED: id = text::kWorkflowShuttingDown; break;
      case notifier::WS_STOPPED: id = text::kWorkflowDisabled; break;
      case notifier::WS_LOCKED: id = text::kWorkflowLocked; break;
      default: break;
    }
    message = "'" + workflow + strings().load(id);
  }
  m_oLog->StringLog("GetWorkflowStatus: " + message);
  m_oLog->FunctionExitLog("clsQORPDFBack.GetWorkFlowStatus");
  return cannotTakeJobs;
}

bool clsQORPdfBack::InActiveLog(const std::string& docName, const std::string& workflow) {
  return LogHolds(false, docName, workflow, 0);
}

bool clsQORPdfBack::InFinishedLog(const std::string& docName, const std::string& workflow, int32_t after) {
  return LogHolds(true, docName, workflow, after);
}

// Both presence checks. The active log is read in submission order, entries that
// cannot be fetched passed over silently; the finished log newest first, since a
// document just finished is near its end, with such entries traced. A call that
// fails ends the search with False. Finished records numbered `after` or lower
// are not looked at.
bool clsQORPdfBack::LogHolds(bool finished, const std::string& docName, const std::string& workflow,
                             int32_t after) {
  const std::string procedure = finished ? "clsQORPDFBack.InFinishedLog" : "clsQORPDFBack.InActiveLog";
  m_oLog->FunctionAutoLog(procedure + ": " + timeOfDay());
  bool found = false;
  try {
    notifier::ICaptureNotifier& n = hub(Notifier);
    const int32_t count = logCount(n, finished);
    const int32_t lookedAt = finished ? count - std::max(after, 0) : count;
    for (int32_t k = 1; k <= lookedAt && !found; ++k) {
      const int32_t i = finished ? count + 1 - k : k;
      int32_t status = 0;
      fetchEntry(n, finished, i, m_oDocRecord, status);
      if (status != NE_SUCCESS || !m_oDocRecord) {
        if (finished) {
          std::string message;
          NotifierStatusMessage(status, message);
          m_oLog->StringLog("InFinishedLog: " + message);
        }
        continue;
      }
      found = matches(*m_oDocRecord, docName, workflow);
      if (found && !finished)
        m_oLog->StringLog("InActiveLog: " + std::to_string(m_oDocRecord->get_Status()) + " " + docName + " " +
                          workflow + " " + std::to_string(i));
    }
  } catch (const rt::Error&) {
    m_oDocRecord = nullptr;
    m_oLog->FunctionExitLog(procedure);
    return false;
  }
  m_oDocRecord = nullptr;
  m_oLog->FunctionExitLog(procedure + ": " + timeOfDay());
  return found;
}

void clsQORPdfBack::DeletePDFDocument(const std::string& docName, const std::string& workflow) {
  const std::string procedure = "clsQORPDFBack.DeletePDFDocument";
  m_oLog->FunctionAutoLog(procedure);
  try {
    notifier::ICaptureNotifier& n = hub(Notifier);
    const int32_t count = logCount(n, false);
    for (int32_t i = 1; i <= count; ++i) {
      try {
        int32_t status = 0;
        fetchEntry(n, false, i, m_oDocRecord, status);
        if (!m_oDocRecord || !matches(*m_oDocRecord, docName, workflow)) continue;
        int32_t exists = 0;
        n.DoesDocExist(workflow, docName, exists);
        if (exists == 0) continue;
        n.DeleteDocument(m_oDocRecord->get_Workflow(), m_oDocRecord->get_DocName(), status);
        if (status != NE_SUCCESS) {
          std::string message;
          NotifierStatusMessage(status, message);
          m_oLog->StringLog("DeletePDFDocument" + message);
        }
      } catch (const rt::Error&) {
        // An entry that cannot be read matches nothing; the search goes on.
      }
    }
  } catch (const rt::Error&) {
  }
  m_oDocRecord = nullptr;
  m_oLog->FunctionExitLog(procedure);
}

std::string clsQORPdfBack::GetPDFErrors(const std::string& docName, const std::string& workflow) {
  return ErrorsOfLog(false, docName, workflow, 0);
}

std::string clsQORPdfBack::GetPDFFinishedErrors(const std::string& docName, const std::string& workflow,
                                                int32_t after) {
  return ErrorsOfLog(true, docName, workflow, after);
}

// Both error searches: the active log's hung entries or the finished log's
// entries that finished with errors, oldest first; the search goes past a match
// and stops at the first entry that cannot be fetched. Finished records numbered
// `after` or lower are passed over.
std::string clsQORPdfBack::ErrorsOfLog(bool finished, const std::string& docName, const std::string& workflow,
                                       int32_t after) {
  const std::string procedure = finished ? "clsQORPDFBack.GetPDFFinishedErrors" : "clsQORPDFBack.GetPDFErrors";
  const std::string stopTrace = finished ? "GetPDFFinishedErrors: " : "GegPDFErrors: ";
  const int32_t wanted = finished ? notifier::DS_FINISHEDHADERRORS : notifier::DS_HUNG;
  m_oLog->FunctionAutoLog(procedure);
  std::string errors;
  try {
    notifier::ICaptureNotifier& n = hub(Notifier);
    const int32_t count = logCount(n, finished);
    for (int32_t i = finished ? std::max(after, 0) + 1 : 1; i <= count; ++i) {
      int32_t status = 0;
      fetchEntry(n, finished, i, m_oDocRecord, status);
      if (status != NE_SUCCESS || !m_oDocRecord) {
        std::string message;
        NotifierStatusMessage(status, message);
        m_oLog->StringLog(stopTrace + message);
        break;
      }
      try {
        if (matches(*m_oDocRecord, docName, workflow) && m_oDocRecord->get_Status() == wanted)
          appendErrors(n, *m_oLog, m_oDocRecord->get_ErrorList(), errors);
      } catch (const rt::Error&) {
      }
    }
  } catch (const rt::Error&) {
  }
  m_oDocRecord = nullptr;
  m_oLog->FunctionExitLog(procedure);
  return errors;
}

}  // namespace pdfserv

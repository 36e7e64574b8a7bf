// The server's string table and the ids its classes load texts by.
#pragma once

#include <cstdint>

#include "Platform/Runtime/StringTable.h"

namespace pdfserv {

// The server's application title: the application name of its per-user settings.
inline constexpr const char* kAppTitle = "pdfserv4";

namespace text {
// Settings error texts: 1100 + n for the codes n = 0 .. 12, 1113 + (n - 24) for 24 .. 30.
inline constexpr int32_t kFrontErrorsLow = 1100;
inline constexpr int32_t kFrontErrorsHigh = 1113;
// Back end: the text of a code not in its table, the progress messages and the
// status window's captions.
inline constexpr int32_t kBackUnknownError = 1031;
inline constexpr int32_t kCombiningFiles = 1050;
inline constexpr int32_t kRemovingFiles = 1051;
inline constexpr int32_t kProgressOf = 1052;
inline constexpr int32_t kStatusCaption = 1200;
inline constexpr int32_t kStatusCancel = 1202;
// Release entry texts.
inline constexpr int32_t kImageFilePathNotSet = 2000;
inline constexpr int32_t kUnknownError = 2001;
inline constexpr int32_t kIllegalPdfFileName = 2002;
// The hub's answers: workflow states 3000 + 2 n (n = 0 .. 4, 4 for an unknown
// state) and notifier statuses 3008 + 2 s (s = 1 .. 7), 3024 for any other.
inline constexpr int32_t kWorkflowReady = 3000;
inline constexpr int32_t kWorkflowDisabled = 3002;
inline constexpr int32_t kWorkflowLocked = 3004;
inline constexpr int32_t kWorkflowShuttingDown = 3006;
inline constexpr int32_t kWorkflowUnknown = 3008;
inline constexpr int32_t kNotifierStatusBase = 3008;
inline constexpr int32_t kNotifierStatusUnknown = 3024;
// The hub status wait's messages, joined with the document and workflow names.
inline constexpr int32_t kWaitQuoteEnd = 3030;           // "'."
inline constexpr int32_t kWaitDocument = 3032;           // "Document '"
inline constexpr int32_t kWaitSubmittedTo = 3033;        // "' submitted to workflow '"
inline constexpr int32_t kWaitStarting = 3034;
inline constexpr int32_t kWaitCanceling = 3036;          // "Canceling document '"
inline constexpr int32_t kWaitPleaseWait = 3038;
inline constexpr int32_t kWaitRemoved = 3040;            // "' was removed from Folvex Capture."
inline constexpr int32_t kWaitProcessingError = 3042;
inline constexpr int32_t kWaitInError = 3044;            // "' is in error.  "
inline constexpr int32_t kWaitCanceled = 3045;           // "' was canceled."
inline constexpr int32_t kWaitProcessing = 3048;         // "Processing document '"
inline constexpr int32_t kWaitInWorkflow = 3050;         // "' in workflow '"
inline constexpr int32_t kWaitWaitingForStatus = 3051;   // "' is waiting for status."
inline constexpr int32_t kWaitFinishedShort = 3052;      // "Processing has finished."
inline constexpr int32_t kWaitFinishedWithErrors = 3054; // "' finished with errors.  "
inline constexpr int32_t kWaitHung = 3056;               // "' is hung.  "
inline constexpr int32_t kWaitFinished = 3058;           // "Finished processing document '"
inline constexpr int32_t kWaitFinishedUnknown = 3060;    // "Finished PDF process unknown: "
inline constexpr int32_t kWaitExpectedWorkflow = 3064;   // "'.  Expected workflow '"
// What the version-3 panel lists when the hub yields no workflows or dictionaries.
inline constexpr int32_t kHubPlaceholder = 4000;
inline constexpr int32_t kIgnoresEDocuments = 4001;
}  // namespace text

const rt::StringTable& strings();

}  // namespace pdfserv

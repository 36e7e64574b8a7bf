// The private back end of one PDF release: the release entry fills its fields,
// lets it create the working directory, exports the page images into it, runs
// one engine and removes the working directory again. No client outside the
// server creates it.
//
// Every failure leaves an operation as an rt::Error whose source names
// "clsQORPdfBack." and the procedure; a procedure that passes a failure on
// appends its own name to the source. The object lives on its creator's thread;
// every wait runs that thread's queue, so the status window stays responsive.
#pragma once

#include <cstdint>
#include <string>

#include "Common/QORLIB/clsQORLog.h"
#include "Common/QORPDFLib/HubJobRecord.h"
#include "Notifier/CaptureDocRecord.h"
#include "Notifier/CaptureNotifier.h"
#include "Platform/Runtime/Object.h"

namespace pdfserv {

class clsQORPdfBack : public virtual rt::Object {
 public:
  clsQORPdfBack();
  ~clsQORPdfBack() override;
  std::string typeName() const override { return "clsQORPdfBack"; }

  // ---- Fields: the release entry writes them, the engines read them ----
  int32_t DrumethVersion = 0;     // 2 local engine, 3 hub job drop
  int32_t OCDocID = 0;            // the document's unique id
  int32_t OutputFormatType = 0;   // QOR_PDF_OUTPUT_FORMAT
  int32_t Language = 0;           // QOR_PDF_LANGUAGE
  int32_t Accuracy = 0;           // QOR_PDF_ACCURACY
  int16_t ConfidenceThreshold = 0;
  std::string AuthorHeaderValue, TitleHeaderValue, SubjectHeaderValue, KeywordsHeaderValue;
  bool LowOCRConfidence = false, WordNotInDictionary = false, MixedCase = false, LowFontConfidence = false;
  bool Orientation0 = false, Orientation90 = false, Orientation180 = false, Orientation270 = false;
  std::string PageContent, Languages, Dictionary, Workflow;
  bool MixedAlphaNumeric = false, NumericOnly = false, CreateThumbnails = false, EmbedFonts = false,
       EnableLinks = false, EnableStructure = false, AutoPageRotate = false;
  std::string WorkgroupHub, WatchedFolder, OutputFolder, OutputMachine;
  std::string PDFOutputBaseName;    // the PDF's file name without folder and extension
  std::string PDFWorkingDirectory;  // set by CreatePDFWorkingDirectory, no trailing separator
  int16_t TIFFFilesCount = 0;       // exported page images
  std::string TIFFWorkingDirectory; // folder of the page images, inside the working directory
  std::string PDFFileSpec;          // full path of the PDF to deliver
  int32_t InputImageType = 0;       // QOR_IMAGE_FORMAT of the exported images (hub)
  std::string InputImageTypeExt;    // their extension with its point
  bool DeleteOnHung = false;
  bool WaitForPDFStatus = false;

  // ---- Operations ----
  // The local engine: converts TIFFFilesCount page images of TIFFWorkingDirectory
  // in groups of at most 15, merges the parts and leaves the PDF at PDFFileSpec.
  // On failure it removes the working directory and raises the failure unchanged.
  void CreatePDFFile();
  // Checks the free disk space (1509) and creates, or empties of files, the
  // document's working directory "<temp folder>/<id as 8 hex digits>.pt"; sets
  // PDFWorkingDirectory. Any failure is raised as 0x80040214 whose description
  // is "Problem creating PDF temporary working directory: " and the failure's own.
  void CreatePDFWorkingDirectory(int32_t lUniqueDocId, int16_t nTiffFileCount);
  // Removes TIFFWorkingDirectory and the folders above it up to the temp folder
  // (CleanTempDir) and clears it; nothing when it names no existing folder.
  void DeletePDFWorkingDirectory();
  // The folder of stitch.exe with a trailing separator: the capture product's
  // program folder from the machine registry's value ExePath, else the running
  // program's own folder when stitch.exe is there (stitch::programFolder); empty
  // when neither.
  std::string GetOrvanePath();
  // Starts the program `cmdline` (a path; no shell, no arguments) hidden in the
  // current folder and waits for its end in 500 ms slices, running the queue.
  // A program that cannot be started raises the start's number with the
  // description "Error creating process: " and the command line.
  void ExecCmdWait(const std::string& cmdline);
  // The hub engine: drops the document as a job into WatchedFolder (ticket, page
  // copies that move the images, end marker last) and returns at once, or, with
  // WaitForPDFStatus, follows it through WaitForStatus until the hub has ended
  // it. On failure it quits a conversion in progress, removes the working
  // directory, releases the Notifier and raises the failure unchanged; files
  // already dropped stay unless the wait removed them.
  void MakePDFJobFile();

  // ---- Hub job drop (public for the tests; clsQORPdfBackHubDrop.cpp) ----
  // Writes the ticket "<WatchedFolder>/OC<id><ext>.job" in the ANSI code page.
  // File errors 53 and 75 are tried again at once, up to 6 times.
  void CreateJobFile(const HubJobRecord& record, const std::string& ext);
  // Moves the page images of `imageFolder` into `watchedFolder` as
  // "<name>_00001<ext>"... (or "<name>_1<ext>" for one multi-page TIFF, type
  // 996), waits a second and writes the end marker "<name><ext>.end". `name`
  // starts with its separator. Retries as CreateJobFile.
  void MoveToWatchedFolder(const std::string& watchedFolder, int16_t imageCount, const std::string& imageFolder,
                           const std::string& name, const std::string& ext, int32_t imageType);
  // The record MakePDFJobFile fills from the fields.
  HubJobRecord JobRecordFromFields() const;

  // ---- Hub status wait (clsQORPdfBackHubWait.cpp) ----
  // Opens a Notifier on the record's hub, checks the workflow, drops the job and
  // shows the status window modally while the two handlers below follow the
  // document "OC<id>" through the hub's logs. Returns when it finished without
  // errors; every other end (errors, hung, vanished, another workflow, an
  // unknown status, Cancel or closing the window) removes what was dropped for
  // it, deletes it from the hub where the outcome asks, and raises
  // back::code::HubJobFailed whose description is the outcome message and a blank.
  void WaitForStatus(HubJobRecord& record);
  // The Notifier's events, run on this object's thread. They never raise.
  void Notifier_ActiveDocLogChanged();
  void Notifier_FinishedDocLogChanged();
  // The awaited job: 1 waiting (or finished), 2 finished with errors, 3 hung,
  // 4 vanished, 5 unknown status, 6 found under another workflow.
  int16_t JobStatus = 0;
  std::string m_strWrongWorkflow;

  // ---- Hub log lookups through Notifier (public for the tests; clsQORPdfBackHubLog.cpp) ----
  // None raises: failures become the result. Names compare exactly.
  // True only for NE_SUCCESS; `message` is the status's text.
  bool NotifierStatusMessage(int32_t status, std::string& message);
  // True when the workflow cannot take jobs; `message` says why.
  bool GetWorkflowStatus(const std::string& workflow, std::string& message);
  // Whether the active / finished log holds the document in the workflow; False
  // at the first failing call.
  bool InActiveLog(const std::string& docName, const std::string& workflow);
  // The finished log counts only records numbered above `after` (those written
  // after a job was dropped).
  bool InFinishedLog(const std::string& docName, const std::string& workflow, int32_t after = 0);
  // Deletes the document from the hub for each active-log entry of it whose
  // document still exists; a document only in the finished log stays.
  void DeletePDFDocument(const std::string& docName, const std::string& workflow);
  // The hub's error texts of the document's hung active entries / finished-with-
  // errors entries as "  0: text  1: text..."; empty when there are none.
  std::string GetPDFErrors(const std::string& docName, const std::string& workflow);
  std::string GetPDFFinishedErrors(const std::string& docName, const std::string& workflow, int32_t after = 0);

  // The hub notifier of the current wait and the log record last fetched.
  rt::Ref<notifier::ICaptureNotifier> Notifier;
  rt::Ref<notifier::ICaptureDocRecord> m_oDocRecord;

  // ---- Helpers (public for the tests) ----
  // Waits n whole seconds, measured from the nearest whole second of a clock
  // that never wraps (so a wait over midnight ends on time), running the queue.
  static void WaitSeconds(int32_t n);
  // The text of a back-end code; for other codes the conversion server's text
  // while a server object exists, else "Unknown error".
  std::string BackEndErrorMessage(int32_t code);
  // The system folder (no trailing separator) and the free bytes of its volume.
  static std::string GetWindowsDir();
  static int64_t GetDiskFreeBytes(const std::string& root);
  // 350,000 bytes per image and never less than 5,000,000 bytes.
  static bool DiskSpaceSuffices(int64_t freeBytes, int16_t imageCount);
  // A document id as 8 upper-case hex digits (the shared library's folder name),
  // and the working directory's name: that and ".pt".
  static std::string DocumentFolderName(int32_t lUniqueDocId);
  static std::string WorkingDirectoryName(int32_t lUniqueDocId);
  // Removes `strDir` and each folder above it down to, not including, the temp
  // folder; refuses a folder outside the temp folder (0x80040219). A folder that
  // cannot be removed (75) is tried again after 5 seconds, up to 10 times.
  void CleanTempDir(std::string strDir);

 private:
  // Local engine (clsQORPdfBackLocal.cpp).
  struct PDFJobOptions;
  struct PDFDocFiles;
  struct PDFHeaderValues;
  void ProcessFile(const PDFJobOptions& opts, const PDFDocFiles& files, const PDFHeaderValues& header);
  int32_t ConvertALLFilesInGroupsOf15(const PDFJobOptions& opts, const PDFDocFiles& files,
                                      const PDFHeaderValues& header);
  void CreatePDFObject();
  void ReleasePDFObject();
  void StartPDFJob(const PDFJobOptions& opts, bool bGraphicFeedback);
  void StartPDFDoc(const PDFDocFiles& files);
  void SetPDHeaderInfo(const PDFHeaderValues& header);
  void Process15Files(const PDFDocFiles& files, int32_t& nextPage, int32_t& remaining);
  void FinishPDFOutput(const PDFDocFiles& files, int32_t partCount);
  void QuitPDFObject();
  // Raises a server result other than success as the server's own code.
  void RaiseIfFailed(int32_t result, const std::string& procedure);

  // Merge (clsQORPdfBackMerge.cpp).
  bool StitchPresent();
  void CombinePDF(std::string folder, const std::string& prefix, int32_t partCount, const std::string& outputName);
  void PartFilesExist(const std::string& folder, const std::string& prefix, int32_t partCount);
  void PrynsPDF(const std::string& folder, const std::string& first, const std::string& second);

  // Hub log lookups (clsQORPdfBackHubLog.cpp): the two presence checks and the
  // two error searches.
  bool LogHolds(bool finished, const std::string& docName, const std::string& workflow, int32_t after);
  std::string ErrorsOfLog(bool finished, const std::string& docName, const std::string& workflow, int32_t after);

  // Hub status wait (clsQORPdfBackHubWait.cpp).
  class NotifierSink;
  std::string DocumentName() const;
  // Whether the handlers should stop: the wait has an outcome or was cancelled.
  bool WaitDecided() const;
  // Ends the waiting stage with the job status set: hides the window.
  void DecideWait();
  void ShowWaitMessage(const std::string& message);
  void ScanFinishedLog();
  // Releases the Notifier after cutting its events off from this object.
  void ReleaseNotifier();
  // The outcome of step 12 for a job status; empty on success.
  std::string WaitOutcome(int16_t status);
  void RemoveDocumentFiles(const std::string& folder);

  [[noreturn]] void RaiseBackEnd(int32_t code, const std::string& procedure);

  rt::Ref<qorlib::_clsQORLog> m_oLog;
  rt::Ref<rt::Object> m_oPDF;
  bool m_bJobInProgress = false;
  bool m_bDocInProgress = false;
  std::string m_strOrvanePath;
  bool m_bCombineInProgress = false;

  // State of the hub wait.
  rt::Ref<notifier::_ICaptureNotifierEvents> m_oSink;  // forwards the Notifier's events here
  bool m_bJobDropped = false;    // the end marker is written: the handlers look for the job
  bool m_bWaitDecided = false;   // a handler ended the waiting stage
  bool m_bWaitOver = false;      // the modal display has returned: events change nothing
  int32_t m_lFinishedAtDrop = 0; // finished-log records at the drop; older ones are not this job's
};

}  // namespace pdfserv

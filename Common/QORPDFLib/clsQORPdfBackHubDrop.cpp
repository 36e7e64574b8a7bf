// The hub engine: the document is not converted here but handed to a workflow
// of the workgroup hub by dropping a job into the workflow's watched folder. The
// hub takes the job on once its end marker is there, converts it and writes
// "OC<id>.pdf" into the workflow's output folder.
#include <functional>

#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"

namespace pdfserv {
namespace {

// Retries, not attempts: a step that uses up the whole allowance by itself runs seven times, once
// plus six retries.
constexpr int kFileRetries = 6;
constexpr int32_t kImageTypeMultiPageTiff = 996;
constexpr int32_t kPauseBeforeEndMarker = 1;
constexpr const char* kCrLf = "\r\n";
constexpr const char* kEndMarkerLine = "END FILE";

std::string flagText(bool flag) { return flag ? "True" : "False"; }

// Runs one file step; a path/file access error or a missing file is tried again
// at once while the call has retries left (`retries` counts them per call).
void withRetries(qorlib::_clsQORLog& log, const std::string& procedure, int& retries,
                 const std::function<void()>& step) {
  for (;;) {
    try {
      step();
      return;
    } catch (const rt::Error& e) {
      const bool fileError = e.number() == rt::err::PathFileAccess || e.number() == rt::err::FileNotFound;
      // Any other error, or one that comes with the allowance spent, leaves with its number and
      // text unchanged, so the caller can add its own context.
      if (!fileError || retries >= kFileRetries) throw;
      ++retries;
      log.StringLog(procedure + ": Error 75 or 53: retry: " + std::to_string(retries));
    }
  }
}

}  // namespace

// Copies the fields into one record for the ticket. Flags travel as the words True and False and
// the threshold as decimal text.
HubJobRecord clsQORPdfBack::JobRecordFromFields() const {
  HubJobRecord r;
  r.DocID = OCDocID;
  r.PageContent = PageContent;
  r.Languages = Languages;
  r.Dictionary = Dictionary;
  r.Workflow = Workflow;
  r.Title = TitleHeaderValue;
  r.Subject = SubjectHeaderValue;
  r.Author = AuthorHeaderValue;
  r.Keywords = KeywordsHeaderValue;
  r.LowOCRConfidence = flagText(LowOCRConfidence);
  r.ConfidenceThreshold = std::to_string(ConfidenceThreshold);
  r.LowFontConfidence = flagText(LowFontConfidence);
  r.WordNotInDictionary = flagText(WordNotInDictionary);
  r.MixedAlphaNumeric = flagText(MixedAlphaNumeric);
  r.NumericOnly = flagText(NumericOnly);
  r.CreateThumbnails = flagText(CreateThumbnails);
  r.EmbedFonts = flagText(EmbedFonts);
  r.EnableLinks = flagText(EnableLinks);
  r.EnableStructure = flagText(EnableStructure);
  r.AutoPageRotate = flagText(AutoPageRotate);
  r.WorkgroupHub = WorkgroupHub;
  r.WatchedFolder = WatchedFolder;
  r.OutputFolder = OutputFolder;
  r.OutputMachine = OutputMachine;
  return r;
}

void clsQORPdfBack::MakePDFJobFile() {
  const std::string procedure = "clsQORPDFBack.MakePDFJobFile";
  m_oLog->FunctionAutoLog(procedure);
  try {
    HubJobRecord record = JobRecordFromFields();
    m_oLog->StringLog(std::string("WaitForPDFStatus: ") + flagText(WaitForPDFStatus));
    // WaitForStatus writes the ticket and moves the images itself, then follows the job to its
    // end. The other branch does the same drop and returns without learning what the hub made of
    // it.
    if (WaitForPDFStatus) {
      WaitForStatus(record);
    } else {
      CreateJobFile(record, InputImageTypeExt);
      MoveToWatchedFolder(WatchedFolder, TIFFFilesCount, TIFFWorkingDirectory, "/OC" + std::to_string(OCDocID),
                          InputImageTypeExt, InputImageType);
    }
    ReleaseNotifier();
  } catch (const rt::Error&) {
    // The clean-up must not hide the failure that caused it.
    try {
      // Each clean-up has its own try, so a failure in the first does not skip the second. The
      // working directory is removed here only on failure.
      if (m_bDocInProgress) QuitPDFObject();
    } catch (const rt::Error&) {
    }
    try {
      if (!TIFFWorkingDirectory.empty()) DeletePDFWorkingDirectory();
    } catch (const rt::Error&) {
    }
    ReleaseNotifier();
    m_oLog->FunctionExitLog(procedure);
    // The inner handlers have ended by now, so this rethrows the original error, not one from the
    // clean-up.
    throw;
  }
  m_oLog->FunctionExitLog(procedure);
}

void clsQORPdfBack::CreateJobFile(const HubJobRecord& record, const std::string& ext) {
  const std::string procedure = "clsQORPDFBack.CreateJobFile";
  m_oLog->FunctionAutoLog(procedure);
  // DocID 75 with ".tif" gives "OC75.tif.job". RemoveDocumentFiles finds ticket, images and end
  // marker by the "OC75." and "OC75_" prefixes, so the names must keep that form.
  const std::string jobFile = record.WatchedFolder + "/OC" + std::to_string(record.DocID) + ext + ".job";
  try {
    const std::string ticket = rt::toAnsi(jobTicketText(record) + kCrLf);
    m_oLog->StringLog("CreateJobFile: " + jobFile);
    int retries = 0;
    withRetries(*m_oLog, "CreateJobFile", retries, [&] { sys::writeFile(jobFile, ticket); });
  } catch (const rt::Error& e) {
    m_oLog->FunctionExitLog(procedure);
    // The error number survives; only the source and description change, the latter gaining the
    // job file's path.
    rt::raise(e.number(), procedure, e.description() + "File: " + jobFile);
  }
  m_oLog->FunctionExitLog(procedure);
}

// The folder and name are joined without a separator, so the name must bring its own leading
// slash, as in "/OC75". A failure part way leaves the images already moved in the watched folder.
void clsQORPdfBack::MoveToWatchedFolder(const std::string& watchedFolder, int16_t imageCount,
                                        const std::string& imageFolder, const std::string& name,
                                        const std::string& ext, int32_t imageType) {
  const std::string procedure = "clsQORPDFBack.MoveToWatchedFolder";
  m_oLog->FunctionAutoLog(procedure);
  m_oLog->StringLog("Getting ready to copy images.");
  const std::string folder = rt::trim(imageFolder);
  std::string source, endMarker;
  // Marks the step reached for the error text: 1 copy, 2 delete, 3 pause, 4 end marker.
  int line = 0;
  // One allowance for the whole call: two retries on the first image leave four for all later
  // copies, deletes and the end marker.
  int retries = 0;
  try {
    // Moves one image: copy, let the window through, remove the source.
    auto move = [&](const std::string& from, const std::string& to) {
      source = from;
      line = 1;
      withRetries(*m_oLog, "MoveToWatchedFolder", retries, [&] { sys::copyFile(from, to); });
      // Notifier handlers may run here during a status wait. They leave the job alone because
      // m_bJobDropped is set only after this method returns.
      rt::DoEvents();
      line = 2;
      withRetries(*m_oLog, "MoveToWatchedFolder", retries, [&] {
        // A source that is already gone counts as removed, so it costs no retry.
        if (sys::fileExists(from)) sys::deleteFile(from);
      });
    };
    // A multi-page image is one file named after the document, so the image count is not used and
    // the suffix is fixed.
    if (imageType == kImageTypeMultiPageTiff) {
      move(folder + "/" + DocumentFolderName(OCDocID) + ext, watchedFolder + name + "_1" + ext);
    } else {
      // Source pages are numbered in hexadecimal, targets in five-digit decimal: page 16 is read
      // from "10.tif" and becomes "OC75_00016.tif".
      for (int32_t n = 1; n <= imageCount; ++n)
        move(folder + "/" + rt::hex(n) + ext,
             watchedFolder + name + "_" + rt::Format(rt::Variant(n), "00000") + ext);
    }
    line = 3;
    endMarker = watchedFolder + name + ext + ".end";
    WaitSeconds(kPauseBeforeEndMarker);
    m_oLog->StringLog("MoveToWatchedFolder: " + endMarker);
    line = 4;
    // Must stay the last write: the hub takes the job on at this marker, so an earlier one could
    // start it with pages missing.
    withRetries(*m_oLog, "MoveToWatchedFolder", retries,
                [&] { sys::writeFile(endMarker, std::string(kEndMarkerLine) + kCrLf); });
  } catch (const rt::Error& e) {
    m_oLog->FunctionExitLog(procedure);
    rt::raise(e.number(), "clsQORPdfBack.MoveToWatchedFolder",
              e.description() + " Line: " + std::to_string(line) + " File: " + source + "  " + endMarker);
  }
  m_oLog->FunctionExitLog(procedure);
}

}  // namespace pdfserv

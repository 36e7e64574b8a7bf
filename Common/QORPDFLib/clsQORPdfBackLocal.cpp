// The local engine: page images converted by the conversion server object in
// groups of at most 15, one part file per group, the parts merged into one PDF.
// The server object is created by its program identifier and called by name, as
// the server is an outside product; it lives for one group only.
#include <functional>

#include "Common/QORPDFLib/PdfBackErrors.h"
#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Common/QORPDFLib/frmPDFStatus.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace pdfserv {

inline constexpr const char* kProgIdConversionServer = "Drumeth\\Capture.Server";

struct clsQORPdfBack::PDFJobOptions {
  int32_t orientation = 0;  // QOR_PDF_ROTATE bits
  int32_t language = 0;
  std::string outputFormat;  // the QOR_PDF_OUTPUT_FORMAT number as decimal text
  int32_t accuracy = 0;
  int32_t suspect = 0;  // QOR_PDF_SUSPECT_PREF bits
  int32_t threshold = 0;
};

struct clsQORPdfBack::PDFDocFiles {
  std::string baseName;
  std::string imageFolder;
  int32_t parentWindow = 0;
  int16_t imageCount = 0;
};

struct clsQORPdfBack::PDFHeaderValues {
  std::string author, title, subject, keywords;
};

namespace {

constexpr int32_t kGroupSize = 15;
constexpr int32_t kWaitAfterDocument = 2;
constexpr int32_t kWaitAfterRelease = 1;

// Page n of the document: its number in hexadecimal, as the export names it.
std::string pageFile(const std::string& folder, int32_t n) {
  return sys::joinPath(rt::trim(folder), rt::trim(rt::hex(n)) + ".tif");
}

std::string partFile(const std::string& folder, int32_t part) {
  return sys::joinPath(folder, "Temp" + rt::Format(rt::Variant(part), "000") + ".pdf");
}

int32_t result(const rt::Variant& v) { return rt::CLng(v); }

}  // namespace

// Runs one procedure of the engine. A failure that already names a procedure of
// the back end passes unchanged, so the caller learns where it arose; any other
// (the server object's, the file layer's) leaves with this procedure as source
// and, for the back end's own codes, the back end's text.
static void asProcedure(clsQORPdfBack& self, const std::string& procedure, const std::function<void()>& body) {
  try {
    body();
  } catch (const rt::Error& e) {
    if (e.source().rfind("clsQORPdfBack.", 0) == 0) throw;
    const int32_t n = e.number();
    rt::raise(n, "clsQORPdfBack." + procedure, back::backEndTextId(n) ? self.BackEndErrorMessage(n) : e.description());
  }
}

void clsQORPdfBack::RaiseIfFailed(int32_t code, const std::string& procedure) {
  if (code != back::QOR_ERR_DRUMETH_SUCCESS) RaiseBackEnd(code, procedure);
}

void clsQORPdfBack::CreatePDFFile() {
  PDFJobOptions opts;
  opts.orientation = (Orientation0 ? 1 : 0) | (Orientation90 ? 2 : 0) | (Orientation180 ? 8 : 0) |
                     (Orientation270 ? 4 : 0);
  opts.language = Language;
  opts.outputFormat = std::to_string(OutputFormatType);
  opts.accuracy = Accuracy;
  opts.suspect = (LowOCRConfidence ? 1 : 0) | (WordNotInDictionary ? 2 : 0) | (LowFontConfidence ? 4 : 0) |
                 (MixedCase ? 8 : 0);
  opts.threshold = ConfidenceThreshold;
  PDFDocFiles files{PDFOutputBaseName, TIFFWorkingDirectory, 0, TIFFFilesCount};
  // The server refuses an empty author, so an empty one goes as one blank.
  PDFHeaderValues header{AuthorHeaderValue.empty() ? " " : AuthorHeaderValue, TitleHeaderValue,
                         SubjectHeaderValue, KeywordsHeaderValue};
  try {
    ProcessFile(opts, files, header);
  } catch (const rt::Error&) {
    // Clean up, then let the first failure through unchanged: a failure of the
    // clean-up must not hide why the conversion failed.
    try {
      if (m_bDocInProgress) QuitPDFObject();
      if (!TIFFWorkingDirectory.empty()) DeletePDFWorkingDirectory();
    } catch (const rt::Error&) {
    }
    throw;
  }
}

void clsQORPdfBack::ProcessFile(const PDFJobOptions& opts, const PDFDocFiles& files, const PDFHeaderValues& header) {
  if (m_bDocInProgress) RaiseBackEnd(back::code::DocInProgress, "ProcessFile");
  if (files.imageCount < 1) RaiseBackEnd(back::code::NoImages, "ProcessFile");
  // Checked whatever the number of images, so a missing merge program shows at once.
  if (!StitchPresent()) RaiseBackEnd(back::code::StitchMissing, "ProcessFile");
  WaitSeconds(kWaitAfterDocument);
  const int32_t parts = ConvertALLFilesInGroupsOf15(opts, files, header);
  FinishPDFOutput(files, parts);
}

int32_t clsQORPdfBack::ConvertALLFilesInGroupsOf15(const PDFJobOptions& opts, const PDFDocFiles& files,
                                                   const PDFHeaderValues& header) {
  int32_t nextPage = 1;
  int32_t remaining = files.imageCount;
  int32_t part = 1;
  frmPDFStatus::instance().Hide();
  asProcedure(
      *this, "ConvertALLFilesInGroupsOf15",
      [&] {
        for (;;) {
          CreatePDFObject();
          rt::setProperty(m_oPDF.get(), "TempPath", rt::Variant(PDFWorkingDirectory));
          rt::setProperty(m_oPDF.get(), "sOutPath", rt::Variant(PDFWorkingDirectory));
          StartPDFJob(opts, true);
          StartPDFDoc(files);
          SetPDHeaderInfo(header);
          Process15Files(files, nextPage, remaining);
          RaiseIfFailed(result(rt::callMethod(m_oPDF.get(), "FinishDoc")), "ConvertALLFilesInGroupsOf15");
          m_bDocInProgress = false;
          WaitSeconds(kWaitAfterDocument);

          const std::string outPath = rt::CStr(rt::getProperty(m_oPDF.get(), "sOutPath"));
          const std::string partPath = partFile(outPath, part);
          // A part left from an earlier run would be merged as if it were ours.
          if (sys::fileExists(partPath)) RaiseBackEnd(back::code::PartFileExists, "ConvertALLFilesInGroupsOf15");
          sys::moveFile(sys::joinPath(outPath, files.baseName + ".pdf"), partPath);

          RaiseIfFailed(result(rt::callMethod(m_oPDF.get(), "EndJob")), "EndPDFJob");
          m_bJobInProgress = false;
          ReleasePDFObject();
          if (remaining == 0) break;
          ++part;
        }
      });
  return part;
}

void clsQORPdfBack::CreatePDFObject() {
  try {
    m_oPDF = rt::CreateObject(kProgIdConversionServer);
  } catch (const rt::Error&) {
    RaiseBackEnd(back::code::ServerNotInstalled, "CreatePDFObject");
  }
}

void clsQORPdfBack::ReleasePDFObject() {
  m_oPDF.reset();
  m_bJobInProgress = false;
  m_bDocInProgress = false;
  WaitSeconds(kWaitAfterRelease);
}

void clsQORPdfBack::StartPDFJob(const PDFJobOptions& opts, bool bGraphicFeedback) {
  asProcedure(
      *this, "StartPDFJob",
      [&] {
        if (!m_oPDF) RaiseBackEnd(back::code::ServerNotCreated, "StartPDFJob");
        rt::Object* pdf = m_oPDF.get();
        rt::callMethod(pdf, "ResetJobInfo");
        rt::callMethod(pdf, "EnableErrorReport", {rt::Variant(false)});
        rt::callMethod(pdf, "EnableReportLogging", {rt::Variant(true)});
        rt::setProperty(pdf, "bGraphicFbk", rt::Variant(bGraphicFeedback));
        rt::setProperty(pdf, "orientOpts", rt::Variant(opts.orientation));
        rt::setProperty(pdf, "languageID", rt::Variant(opts.language));
        rt::setProperty(pdf, "outputFormats", rt::Variant(opts.outputFormat));
        rt::setProperty(pdf, "TempPath", rt::Variant(PDFWorkingDirectory));
        rt::setProperty(pdf, "performPref", rt::Variant(opts.accuracy));
        rt::setProperty(pdf, "suspectPrefs", rt::Variant(opts.suspect));
        rt::setProperty(pdf, "suspectConfThreshold", rt::Variant(opts.threshold));
        RaiseIfFailed(result(rt::callMethod(pdf, "StartJob")), "StartPDFJob");
        m_bJobInProgress = true;
      });
}

void clsQORPdfBack::StartPDFDoc(const PDFDocFiles& files) {
  asProcedure(
      *this, "StartPDFDoc",
      [&] {
        if (!m_oPDF) RaiseBackEnd(back::code::ServerNotCreated, "StartPDFDoc");
        if (m_bDocInProgress) RaiseBackEnd(back::code::DocInProgress, "StartPDFDoc");
        rt::Object* pdf = m_oPDF.get();
        rt::setProperty(pdf, "sOutBaseName", rt::Variant(files.baseName));
        rt::setProperty(pdf, "sOutPath", rt::Variant(PDFWorkingDirectory));
        rt::setProperty(pdf, "sInPath", rt::Variant(files.imageFolder));
        rt::setProperty(pdf, "sInputFbk", rt::Variant(std::string()));
        rt::setProperty(pdf, "sOutputFbk", rt::Variant(std::string()));
        // The count of the whole document, also for later groups.
        rt::setProperty(pdf, "totalImageCnt", rt::Variant(files.imageCount));
        if (files.parentWindow != 0) {
          rt::Variant hwnd(files.parentWindow);
          rt::callMethod(pdf, "SetParentWindowHandle", {rt::Variant::byRef(hwnd)});
        }
        rt::setProperty(pdf, "bAppendPgs", rt::Variant(true));
        RaiseIfFailed(result(rt::callMethod(pdf, "StartDoc")), "StartPDFDoc");
        m_bDocInProgress = true;
        rt::setProperty(pdf, "Visible", rt::Variant(true));
      });
}

void clsQORPdfBack::SetPDHeaderInfo(const PDFHeaderValues& header) {
  try {
    const std::pair<const std::string*, int32_t> fields[] = {
        {&header.author, 1}, {&header.title, 3}, {&header.subject, 4}, {&header.keywords, 2}};
    for (const auto& [value, index] : fields) {
      rt::Variant text(*value);
      rt::callMethod(m_oPDF.get(), "SetPDFInfo", {rt::Variant::byRef(text), rt::Variant(index)});
    }
  } catch (const rt::Error& e) {
    rt::raise(e.number(), "clsQORPdfBack.SetPDHeaderInfo", e.description());
  }
}

void clsQORPdfBack::Process15Files(const PDFDocFiles& files, int32_t& nextPage, int32_t& remaining) {
  asProcedure(
      *this, "Process15Files",
      [&] {
        for (int32_t i = 0; i < kGroupSize && remaining > 0; ++i) {
          const std::string path = pageFile(files.imageFolder, nextPage);
          rt::Variant p(path);
          RaiseIfFailed(result(rt::callMethod(m_oPDF.get(), "ProcessFile", {rt::Variant::byRef(p)})),
                        "Process15Files");
          rt::DoEvents();
          // Converted pages go at once, so the working directory never holds a document twice.
          if (sys::fileExists(path)) sys::deleteFile(path);
          ++nextPage;
          --remaining;
        }
      });
}

void clsQORPdfBack::FinishPDFOutput(const PDFDocFiles& files, int32_t partCount) {
  const std::string& w = PDFWorkingDirectory;
  const std::string whole = sys::joinPath(w, files.baseName + ".pdf");
  if (partCount == 1) {
    if (sys::fileExists(whole)) sys::deleteFile(whole);
    sys::moveFile(partFile(w, 1), whole);
  } else {
    CombinePDF(w, "temp", partCount, files.baseName + ".pdf");
  }
  // The copy goes beside the output name and is renamed over it, so a full disk
  // does not cost the PDF an earlier release left there.
  try {
    sys::copyFile(whole, PDFFileSpec);
  } catch (const rt::Error& e) {
    rt::raise(e.number(), "clsQORPdfBack.FinishPDFOutput", e.description());
  }
  sys::deleteFile(whole);
}

void clsQORPdfBack::QuitPDFObject() {
  m_bDocInProgress = false;
  WaitSeconds(kWaitAfterRelease);
  if (m_oPDF) rt::callMethod(m_oPDF.get(), "Quit");
  if (!TIFFWorkingDirectory.empty()) DeletePDFWorkingDirectory();
}

}  // namespace pdfserv

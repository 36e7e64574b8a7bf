/*
 * Turns page image files into PDF documents for callers that reach its members by name or id
 * through a dispatch map. Methods and property puts are journaled first and may be cut short there
 * by an injected fault. The working order is StartJob, StartDoc, ProcessFile for each image,
 * FinishDoc, EndJob; jobStarted_ and document_ hold the place in it, and a step out of turn
 * returns a code and changes nothing. Runtime errors met while reading or writing files are turned
 * into server codes.
 */
#include "Platform/FolvexCapture/CaptureServer.h"

#include <memory>
#include <new>
#include <optional>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/FolvexCapture/ServerFaults.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace folvex {
namespace {

using V = std::vector<rt::Variant>;

// The bits an option may have: StartJob refuses any other, so 15 passes and 16 does not.
constexpr int32_t kAllRotations = 1 | 2 | 4 | 8;
constexpr int32_t kAllSuspectPrefs = 1 | 2 | 4 | 8;

// Options of one job, as ResetJobInfo leaves them.
struct JobOptions {
  bool errorReport = false;
  bool reportLogging = false;
  bool graphicFeedback = false;
  int32_t orientation = 1;  // upright only
  int32_t suspectPrefs = 0;
  int32_t language = 1;
  int32_t accuracy = 4;
  std::string outputFormat = "2";  // image only
  std::string tempPath;
  int32_t threshold = 0;
};

class CaptureServer : public rt::Object {
 public:
  std::string typeName() const override { return "Server"; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  int32_t ResetJobInfo() {
    // Clears the options and the document information only. The paths, the base name, a started
    // job and an open document stay as they are.
    options_ = JobOptions{};
    info_ = DocumentInfo{};
    return code::Success;
  }

  // The options are checked here, not when they are put: a put takes any value that converts, and
  // a bad one shows as this call's result.
  int32_t StartJob() {
    if (jobStarted_) return code::Busy;
    if (options_.threshold < 0 || options_.threshold > 100) return code::ThresholdRange;
    if ((options_.orientation & ~kAllRotations) || (options_.suspectPrefs & ~kAllSuspectPrefs))
      return code::BadParam;
    // Compared as text, so "2" passes but "02" does not.
    if (options_.outputFormat != "1" && options_.outputFormat != "2" && options_.outputFormat != "3")
      return code::BadParam;
    jobStarted_ = true;
    return code::Success;
  }

  // The checks come before the writer is made, so a refused call leaves no document open. An empty
  // sInPath_ is allowed and means that ProcessFile takes paths as given.
  int32_t StartDoc() {
    if (!jobStarted_) return code::NoJob;
    if (document_) return code::DocOpen;
    if (int32_t c = checkOutput(); c != code::Success) return c;
    if (!sInPath_.empty() && !sys::folderExists(sInPath_)) return code::InPath;
    document_ = std::make_unique<PdfWriter>();
    return code::Success;
  }

  // Needs neither a job nor a document: the text is kept in info_ and reaches the PDF when
  // FinishDoc runs. It then serves later documents too, until it is set again or ResetJobInfo
  // clears it.
  int32_t SetPDFInfo(const std::string& text, int32_t index) {
    switch (index) {
      case info_field::Author: info_.author = text; break;
      case info_field::Keywords: info_.keywords = text; break;
      case info_field::Title: info_.title = text; break;
      case info_field::Subject: info_.subject = text; break;
      default: return code::BadParam;
    }
    return code::Success;
  }

  // Adds every page of one image file to the open document, or none of them.
  int32_t ProcessFile(const std::string& path) {
    if (!document_) return code::NoDoc;
    // A relative path is taken from sInPath_ when that is set: "p1.bmp" with "in" reads p1.bmp in
    // folder in. An absolute path ignores sInPath_.
    std::string file = sys::isAbsolute(path) || sInPath_.empty() ? path : sys::joinPath(sInPath_, path);
    if (!sys::fileExists(file)) return code::FileNotFound;
    std::string bytes;
    try {
      bytes = sys::readFile(file);
    } catch (const rt::Error& e) {
      // Refused access gets its own code, so that a caller can tell it from other read failures.
      return accessRefused(e.number()) ? code::ReadAccess : code::FileIO;
    }
    try {
      // readPageImages returns the decoded pages of the whole file before the first addPage, so a
      // file whose last page is corrupt adds none of its pages.
      for (PageImage& page : readPageImages(bytes)) document_->addPage(std::move(page));
    } catch (const rt::Error& e) {
      // Codes raised by the image readers, such as a corrupt file or a bad size, pass through
      // unchanged; other runtime errors become FileIO.
      return isServerCode(e.number()) ? e.number() : code::FileIO;
    } catch (const std::bad_alloc&) {
      return code::Memory;
    }
    return code::Success;
  }

  // Writes the open document; it stays open when the file cannot be written.
  int32_t FinishDoc() {
    if (!document_) return code::NoDoc;
    // A document without pages is refused and stays open, so pages can still be added.
    if (document_->pageCount() == 0) return code::NoImage;
    // Checked again although StartDoc did so: the output properties can be put in between, and the
    // folder may have gone.
    if (int32_t c = checkOutput(); c != code::Success) return c;
    document_->setInfo(info_);
    try {
      document_->write(sys::joinPath(sOutPath_, sOutBaseName_ + ".pdf"));
    } catch (const rt::Error& e) {
      if (e.number() == rt::err::DiskFull) return code::DiskSpace;
      return accessRefused(e.number()) ? code::WriteAccess : code::FileIO;
    } catch (const std::bad_alloc&) {
      return code::Memory;
    }
    // Reached only after a successful write. After a failure the caller can correct sOutPath or
    // sOutBaseName and call again; until then StartDoc and EndJob return DocOpen, and Quit is the
    // way to give the document up.
    document_.reset();
    return code::Success;
  }

  int32_t EndJob() {
    if (!jobStarted_) return code::NoJob;
    // An open document blocks the end of the job, so unwritten pages are not lost unnoticed.
    if (document_) return code::DocOpen;
    jobStarted_ = false;
    return code::Success;
  }

  // Ends whatever is under way; an open document is dropped unwritten.
  int32_t Quit() {
    // Succeeds even when nothing is under way. Options, information and paths are kept for the
    // next job.
    document_.reset();
    jobStarted_ = false;
    return code::Success;
  }

  // Shared by StartDoc and FinishDoc. The base name is checked first, so when both are wrong the
  // caller gets NeedBaseName.
  int32_t checkOutput() const {
    if (!sys::isPlainName(sOutBaseName_)) return code::NeedBaseName;
    if (!sys::folderExists(sOutPath_)) return code::OutPath;
    return code::Success;
  }

  static bool accessRefused(int32_t number) {
    return number == rt::err::PermissionDenied || number == rt::err::PathFileAccess;
  }

  // Every call is journaled and may meet an injected fault: a member with a numeric
  // result returns the fault's code, any other raises it.
  static int32_t enter(const std::string& member, const std::string& entry) {
    // Journaled before the fault is taken, so a call that fails by injection still appears in the
    // journal.
    journalServerCall(entry);
    return takeServerFault(member);
  }
  // For property puts and for GetErrorString, which have no numeric result that could carry the
  // code.
  static void enterRaising(const std::string& member, const std::string& entry) {
    if (int32_t c = enter(member, entry)) rt::raise(c, kServerSource, ServerMessage(c));
  }

  static const rt::DispatchMap<CaptureServer>& members() {
    // Built once, at the first use, and shared by every server object; the handlers therefore get
    // their object as `o` and must not capture one.
    static const rt::DispatchMap<CaptureServer> map = [] {
      rt::DispatchMap<CaptureServer> m;
      // Ids follow the order of registration: ResetJobInfo is 1, EnableErrorReport 2. A member
      // inserted in the middle shifts the ids of those after it, so a caller that keeps ids would
      // reach the wrong member.
      int32_t id = 0;
      using Fn = int32_t (CaptureServer::*)();
      auto numeric = [&](const char* name, Fn fn) {
        // `name` and `fn` are captured by value because the handler outlives this builder. Only
        // the pointer is copied, so names must be string literals or live as long.
        m.method(name, ++id, [name, fn](CaptureServer& o, V&) {
          if (int32_t c = enter(name, std::string(name) + "()")) return rt::Variant(c);
          return rt::Variant((o.*fn)());
        });
      };
      auto flag = [&](const char* name, bool JobOptions::*field) {
        m.method(name, ++id, [name, field](CaptureServer& o, V& a) {
          // Converted before enter(), so an argument that does not convert raises without a
          // journal entry. The entry shows the converted value, True or False.
          bool b = rt::CBool(rt::arg(a, 0));
          if (int32_t c = enter(name, std::string(name) + "(" + (b ? "True" : "False") + ")")) return rt::Variant(c);
          o.options_.*field = b;
          return rt::Variant(code::Success);
        });
      };
      // A property whose put is journaled and may fail; `store` converts and keeps the value.
      auto property = [&](const char* name, std::function<rt::Variant(CaptureServer&)> get,
                          std::function<void(CaptureServer&, const rt::Variant&)> store) {
        // The get runs without a journal entry or a fault; only the put goes through enterRaising.
        m.property(
            name, ++id, [get](CaptureServer& o, V&) { return get(o); },
            [name, store](CaptureServer& o, V&, const rt::Variant& v) {
              // Runs before the store, so a fault leaves the old value. The entry shows the value
              // as passed, before `store` converts it to the property's type.
              enterRaising(name, std::string(name) + "=" + rt::CStr(v));
              store(o, v);
            });
      };
      // For text held in the server itself, which ResetJobInfo leaves alone. Text inside
      // JobOptions does not fit this pointer type, so outputFormats and TempPath are registered in
      // full below.
      auto text = [&](const char* name, std::string CaptureServer::*field) {
        property(
            name, [field](CaptureServer& o) { return rt::Variant(o.*field); },
            [field](CaptureServer& o, const rt::Variant& v) { o.*field = rt::CStr(v); });
      };
      // For numbers inside options_, which go back to their defaults at ResetJobInfo.
      auto option = [&](const char* name, int32_t JobOptions::*field) {
        property(
            name, [field](CaptureServer& o) { return rt::Variant(o.options_.*field); },
            [field](CaptureServer& o, const rt::Variant& v) { o.options_.*field = rt::CLng(v); });
      };

      numeric("ResetJobInfo", &CaptureServer::ResetJobInfo);
      flag("EnableErrorReport", &JobOptions::errorReport);
      flag("EnableReportLogging", &JobOptions::reportLogging);
      property(
          "bGraphicFbk", [](CaptureServer& o) { return rt::Variant(o.options_.graphicFeedback); },
          [](CaptureServer& o, const rt::Variant& v) { o.options_.graphicFeedback = rt::CBool(v); });
      option("orientOpts", &JobOptions::orientation);
      option("suspectPrefs", &JobOptions::suspectPrefs);
      option("languageID", &JobOptions::language);
      option("performPref", &JobOptions::accuracy);
      property(
          "outputFormats", [](CaptureServer& o) { return rt::Variant(o.options_.outputFormat); },
          [](CaptureServer& o, const rt::Variant& v) { o.options_.outputFormat = rt::CStr(v); });
      property(
          "TempPath", [](CaptureServer& o) { return rt::Variant(o.options_.tempPath); },
          [](CaptureServer& o, const rt::Variant& v) { o.options_.tempPath = rt::CStr(v); });
      text("sInPath", &CaptureServer::sInPath_);
      text("sOutBaseName", &CaptureServer::sOutBaseName_);
      option("suspectConfThreshold", &JobOptions::threshold);
      text("sOutPath", &CaptureServer::sOutPath_);
      text("sInputFbk", &CaptureServer::sInputFbk_);
      text("sOutputFbk", &CaptureServer::sOutputFbk_);
      // Converted with CInt, not CLng, to fit the 16-bit field.
      property(
          "totalImageCnt", [](CaptureServer& o) { return rt::Variant(o.totalImageCnt_); },
          [](CaptureServer& o, const rt::Variant& v) { o.totalImageCnt_ = rt::CInt(v); });
      property(
          "bAppendPgs", [](CaptureServer& o) { return rt::Variant(o.appendPages_); },
          [](CaptureServer& o, const rt::Variant& v) { o.appendPages_ = rt::CBool(v); });
      property(
          "Visible", [](CaptureServer& o) { return rt::Variant(o.visible_); },
          [](CaptureServer& o, const rt::Variant& v) { o.visible_ = rt::CBool(v); });
      numeric("StartJob", &CaptureServer::StartJob);
      numeric("StartDoc", &CaptureServer::StartDoc);
      numeric("FinishDoc", &CaptureServer::FinishDoc);
      numeric("EndJob", &CaptureServer::EndJob);
      m.method("SetParentWindowHandle", ++id, [](CaptureServer& o, V& a) {
        int32_t hwnd = rt::CLng(rt::arg(a, 0));
        if (int32_t c = enter("SetParentWindowHandle", "SetParentWindowHandle(" + std::to_string(hwnd) + ")"))
          return rt::Variant(c);
        // Stored only when no fault was taken, so a failed call keeps the earlier handle.
        o.parentWindow_ = hwnd;
        return rt::Variant(code::Success);
      });
      m.method("SetPDFInfo", ++id, [](CaptureServer& o, V& a) {
        std::string text = rt::CStr(rt::arg(a, 0));
        int32_t index = rt::CLng(rt::arg(a, 1));
        if (int32_t c = enter("SetPDFInfo", "SetPDFInfo(" + text + ", " + std::to_string(index) + ")"))
          return rt::Variant(c);
        return rt::Variant(o.SetPDFInfo(text, index));
      });
      m.method("ProcessFile", ++id, [](CaptureServer& o, V& a) {
        std::string path = rt::CStr(rt::arg(a, 0));
        if (int32_t c = enter("ProcessFile", "ProcessFile(" + path + ")")) return rt::Variant(c);
        return rt::Variant(o.ProcessFile(path));
      });
      numeric("Quit", &CaptureServer::Quit);
      m.method("GetErrorString", ++id, [](CaptureServer&, V& a) {
        int32_t c = rt::CLng(rt::arg(a, 0));
        // Raises because the result is text: a returned fault code could be taken for the message.
        enterRaising("GetErrorString", "GetErrorString(" + std::to_string(c) + ")");
        return rt::Variant(ServerMessage(c));
      });
      return m;
    }();
    return map;
  }

  JobOptions options_;
  DocumentInfo info_;
  // Set by StartJob, cleared by EndJob and Quit. A document is opened only while it is set, and
  // EndJob keeps it set until the document is closed.
  bool jobStarted_ = false;
  std::unique_ptr<PdfWriter> document_;  // the open document, if any
  std::string sInPath_, sOutBaseName_, sOutPath_, sInputFbk_, sOutputFbk_;
  int16_t totalImageCnt_ = 0;
  int32_t parentWindow_ = 0;
  bool appendPages_ = false;
  bool visible_ = false;
};

}  // namespace

// The class is local to this file, so callers hold a plain rt::Object and work through idOfName
// and invoke.
rt::Ref<rt::Object> newCaptureServer() { return rt::Ref<rt::Object>(rt::make<CaptureServer>()); }

}  // namespace folvex

#include "Common/QORPDFLib/clsQORPdfRelease.h"

#include <algorithm>

#include "Common/QORPDFLib/QORPdfServ4Classes.h"
#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Common/QORPDFLib/ReleaseSettings.h"
#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

// QOR_IMAGE_FORMAT numbers: the export formats and the hub's input image types.
constexpr int32_t kFormatMultiTiffG4 = 0;
constexpr int32_t kFormatTiffG4 = 6;
constexpr int32_t kFormatPcxPackBytes = 12;
constexpr int32_t kFormatJpeg = 14;
constexpr int32_t kPdfSingle = 995;
constexpr int32_t kPdfMulti = 996;
constexpr int32_t kPdfJpeg = 997;
constexpr int32_t kPdfPcx = 998;

// How the hub's input image type is exported: the format, the page files'
// extension, and whether the pages are one multi-page file in the working
// directory itself instead of single pages in the copies folder.
struct ExportChoice {
  int32_t format;
  const char* extension;
  bool multiPage;
};

ExportChoice exportFor(int32_t drumethVersion, int32_t inputImageType) {
  if (drumethVersion == 3) {
    switch (inputImageType) {
      case kPdfMulti: return {kFormatMultiTiffG4, ".tif", true};
      case kPdfJpeg: return {kFormatJpeg, ".jpg", false};
      case kPdfPcx: return {kFormatPcxPackBytes, ".pcx", false};
      case kPdfSingle:
      default: break;
    }
  }
  return {kFormatTiffG4, ".tif", false};
}

// Without waiting, the hub has not written its PDF when the release returns, so
// there is nothing to deliver under another name.
constexpr const char* kNameNeedsWait =
    "A PDF file name can be given only when the release waits for the workgroup hub's result.";

std::string ReleaseErrorMessage(int32_t code) {
  switch (code) {
    case QOR_ERR_BAD_IMAGEFILEPATH:
      return strings().load(text::kImageFilePathNotSet);
    case QOR_ERR_ILLEGAL_PDF_FILENAME:
      return strings().load(text::kIllegalPdfFileName);
    default:
      return strings().load(text::kUnknownError);
  }
}

[[noreturn]] void raiseRelease(int32_t code, const std::string& procedure) {
  rt::raise(code, "clsQORPdfRelease." + procedure, ReleaseErrorMessage(code));
}

// The text after the last separator that is not the first character.
std::string PathTrim(const std::string& name) {
  const size_t at = name.rfind('/');
  return at != std::string::npos && at >= 1 ? name.substr(at + 1) : name;
}

// The text before the last point that is not the first character; a name that
// still holds a separator is no file name.
std::string ExtensionTrim(const std::string& name) {
  if (name.find('/') != std::string::npos) raiseRelease(QOR_ERR_ILLEGAL_PDF_FILENAME, "ExtensionTrim");
  const size_t at = name.rfind('.');
  return at != std::string::npos && at >= 1 ? name.substr(0, at) : name;
}

// Proves that the output name can be written before any work is done. A file
// already there is opened for appending nothing, so it survives when the
// conversion later fails; a new one is created and removed again.
void RaiseIfBadFileSpec(const std::string& path) {
  try {
    const bool existed = sys::fileExists(path);
    sys::appendFile(path, "");
    if (!existed) sys::deleteFile(path);
  } catch (const rt::Error& e) {
    rt::raise(e.number(), "clsQORPdfRelease.RaiseIfBadFileSpec", e.description());
  }
}

// Removes a folder with the files and folders in it; links are removed as
// themselves, never followed.
void removeFolderTree(const std::string& folder) {
  for (const sys::DirEntry& e : sys::listFolder(folder)) {
    const std::string path = sys::joinPath(folder, e.name);
    if (e.isFolder())
      removeFolderTree(path);
    else
      sys::deleteFile(path);
  }
  sys::removeFolder(folder);
}

// A copy's name as a number: the export names copies by hexadecimal number.
int64_t hexValue(const std::string& name) {
  if (name.empty() || name.size() > 8 || !std::all_of(name.begin(), name.end(), rt::isAsciiHexDigit))
    rt::raise(rt::err::TypeMismatch);
  return std::stoll(name, nullptr, 16);
}

// Every copy of a page image carries the page extension. A non-image copy with
// another extension is found by it; one that shares the page extension only by
// the number the export gave it.
bool isPageCopy(const std::string& name, const std::string& extension) {
  return rt::equalsNoCase(sys::extensionOf(name), extension);
}

// The page copies the export wrote: one a page (the copies folder starts empty,
// so it holds nothing else). Without a copies folder, the document's file count.
int32_t PageCopies(orvane::ReleaseImageFiles& files, const std::string& extension) {
  const std::string copies = files.get_CopiesFolder();
  if (copies.empty()) return files.Count();
  int32_t pages = 0;
  for (const sys::DirEntry& e : sys::listFolder(copies))
    if (!e.isFolder() && isPageCopy(e.name, extension)) ++pages;
  return pages;
}

// The working directory keeps its subfolders between conversions, so copies
// left by an interrupted release of the same document id would be taken for
// pages of this one: the export starts into an empty copies folder.
void StartCopiesFolderEmpty(const std::string& documentFolder) {
  if (sys::folderExists(documentFolder)) removeFolderTree(documentFolder);
}

// Deletes the copies of the non-image files and renumbers the page copies that
// remain 1, 2, 3 ... in their order; returns their count.
int32_t DeleteNonImageFiles(orvane::ReleaseData& rd, const std::string& extension) {
  try {
    rt::Ref<orvane::ReleaseImageFiles> files = rd.ImageFiles();
    const std::string copies = files->get_CopiesFolder();
    // Without a copies folder the names below would resolve against the current folder.
    if (copies.empty()) rt::raise(rt::err::PathNotFound);
    const int32_t total = files->Count();
    for (int32_t i = 1; i <= total; ++i) {
      rt::Ref<orvane::ReleaseImageFile> item = files->Item(i);
      const std::string ext = item->get_Extension();
      // Copies with another extension than the pages' go with the listing below.
      if (ext.empty() || !isPageCopy("." + ext, extension)) continue;
      // Item i is the file numbered i only while every page before it is one
      // page; the export tells the number it really gave.
      const int32_t number = item->get_CopyNumber();
      if (number <= 0) rt::raise(rt::err::InvalidCall);
      // The extension comes from the captured file: it must not lead elsewhere.
      const std::string name = rt::hex(number) + "." + ext;
      if (!sys::isPlainName(name)) rt::raise(rt::err::BadFileName);
      sys::deleteFile(sys::joinPath(copies, name));
    }

    std::vector<std::string> names;
    for (const sys::DirEntry& e : sys::listFolder(copies)) {
      if (e.isFolder()) continue;
      const size_t point = e.name.find('.');
      if (point == std::string::npos) rt::raise(rt::err::InvalidCall);
      if (!isPageCopy(e.name, extension)) {
        sys::deleteFile(sys::joinPath(copies, e.name));
        continue;
      }
      names.push_back(e.name.substr(0, point));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return hexValue(a) < hexValue(b); });
    // Ascending order: each target is free by the time its file moves there.
    for (size_t k = 0; k < names.size(); ++k) {
      const std::string from = sys::joinPath(copies, names[k] + extension);
      const std::string to = sys::joinPath(copies, rt::hex(static_cast<int32_t>(k + 1)) + extension);
      if (from != to) sys::moveFile(from, to);
    }
    return static_cast<int32_t>(names.size());
  } catch (rt::Error& e) {
    e.setSource(e.source() + " clsQORPdfRelease.DeleteNonImageFiles ");
    throw;
  }
}

// After a multi-page export the single-page copies are not needed: the copies
// folder goes (a failure fails the release), or, when the export named none, the
// document's folder in the working directory, whatever stands in the way.
void RemoveCopiesFolder(orvane::ReleaseImageFiles& files, const std::string& documentFolder) {
  const std::string copies = files.get_CopiesFolder();
  if (!copies.empty()) {
    removeFolderTree(copies);
    return;
  }
  try {
    removeFolderTree(documentFolder);
  } catch (const rt::Error&) {
  }
}

// The hub writes "OC<id>.pdf" into its output folder. Without an output name
// that file is the result; with one, the wait has seen it written, and it is
// put in place of the name (beside it first, so that a failure keeps a file
// already there whole) and removed from the hub's folder.
void DeliverHubOutput(clsQORPdfBack& back, bool named) {
  const std::string hubOutput = sys::joinPath(back.OutputFolder, "OC" + std::to_string(back.OCDocID) + ".pdf");
  if (!named) {
    back.PDFFileSpec = hubOutput;
    return;
  }
  try {
    sys::copyFile(hubOutput, back.PDFFileSpec);
    sys::deleteFile(hubOutput);
  } catch (const rt::Error& e) {
    rt::raise(e.number(), "clsQORPdfRelease.DeliverHubOutput", e.description());
  }
}

rt::Ref<_clsQORPdfFront> loadSettings(orvane::ReleaseData& rd, bool withValues) {
  auto front = rt::queryInterface<_clsQORPdfFront>(newQORPdfFront());
  rt::Ref<orvane::ReleaseValues> values;
  if (withValues) values = rd.Values();
  front->SetupLoad(rd.CustomProperties().get(), nullptr, values.get());
  return front;
}

class clsQORPdfRelease : public _clsQORPdfRelease {
 public:
  std::string typeName() const override { return "clsQORPdfRelease"; }

  bool get_ReleaseEnabled(orvane::ReleaseData* rd) override {
    if (!rd) rt::raise(rt::err::ObjectNotSet);
    return loadSettings(*rd, false)->get_Enabled();
  }

  std::string ReleaseImages(orvane::ReleaseData* rd, std::optional<std::string> strPathAndFileName) override {
    try {
      if (!rd) rt::raise(rt::err::ObjectNotSet);
      return releaseImages(*rd, strPathAndFileName);
    } catch (rt::Error& e) {
      e.setSource(e.source() + " clsQORPdfRelease.ReleaseImages ");
      throw;
    }
  }

  void put_NonImageFileNotification(bool value) override { m_bNonImageFileNotification = value; }
  bool get_NonImageFileNotification() override { return m_bNonImageFileNotification; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  std::string releaseImages(orvane::ReleaseData& rd, const std::optional<std::string>& outputName) {
    std::string result;
    rt::Ref<orvane::ReleaseImageFiles> files = rd.ImageFiles();
    bool pages = false, nonImages = false;
    for (int32_t i = 1; i <= files->Count() && !(pages && nonImages); ++i)
      (files->Item(i)->get_Extension().empty() ? pages : nonImages) = true;

    if (pages) {
      rt::Ref<_clsQORPdfFront> settings = loadSettings(rd, true);
      auto back = rt::make<clsQORPdfBack>();
      back->DrumethVersion = rt::CLng(Variant(settings->get_DrumethVersion()));
      back->InputImageType = settings->get_InputImageType();
      // Refused before any file is touched.
      if (back->DrumethVersion != 2 && back->DrumethVersion != 3)
        rt::raise(rt::err::InvalidPropertyValue, "clsQORPdfRelease.ReleaseImages");
      if (back->DrumethVersion == 3 && outputName && !settings->get_WaitForPDFStatus())
        rt::raise(rt::err::InvalidCall, "clsQORPdfRelease.ReleaseImages", kNameNeedsWait);

      const int32_t id = rd.get_UniqueDocumentId();
      if (!outputName) {
        if (rt::trim(rd.get_ImageFilePath()).empty()) raiseRelease(QOR_ERR_BAD_IMAGEFILEPATH, "ReleaseImages");
        back->PDFOutputBaseName = clsQORPdfBack::DocumentFolderName(id);
        back->PDFFileSpec = sys::joinPath(rd.get_ImageFilePath(), back->PDFOutputBaseName + ".pdf");
      } else {
        back->PDFOutputBaseName = ExtensionTrim(PathTrim(*outputName));
        back->PDFFileSpec = *outputName;
      }
      RaiseIfBadFileSpec(back->PDFFileSpec);

      back->CreatePDFWorkingDirectory(id, rt::CInt(Variant(files->Count())));
      const std::string w = back->PDFWorkingDirectory;
      const std::string d = clsQORPdfBack::DocumentFolderName(id);
      const ExportChoice choice = exportFor(back->DrumethVersion, back->InputImageType);
      back->InputImageTypeExt = choice.extension;
      back->TIFFWorkingDirectory = choice.multiPage ? w : sys::joinPath(w, d);
      StartCopiesFolderEmpty(sys::joinPath(w, d));
      files->Export(w + "/", choice.format);
      // A multi-page export is one file whatever the count; non-image files stay
      // counted and are not deleted. Single pages are counted as the export
      // wrote them (a multi-page source gives several), non-image copies go.
      const bool multiPageCleanUp = back->InputImageType == kPdfMulti && back->DrumethVersion == 3;
      int32_t pageCount = files->Count();
      if (!multiPageCleanUp)
        pageCount = nonImages ? DeleteNonImageFiles(rd, choice.extension) : PageCopies(*files, choice.extension);
      if (multiPageCleanUp) RemoveCopiesFolder(*files, sys::joinPath(w, d));
      back->TIFFFilesCount = rt::CInt(Variant(pageCount));

      CopySettingsToBack(*settings, id, *back);

      if (back->DrumethVersion == 2) {
        back->CreatePDFFile();
      } else {
        back->MakePDFJobFile();
        DeliverHubOutput(*back, outputName.has_value());
      }
      back->DeletePDFWorkingDirectory();
      result = back->PDFFileSpec;
    }
    if (m_bNonImageFileNotification && nonImages)
      rt::raise(kNonImageFilesIgnored, kServerErrorSource, strings().load(text::kIgnoresEDocuments));
    return result;
  }

  static const rt::DispatchMap<clsQORPdfRelease>& members() {
    static const rt::DispatchMap<clsQORPdfRelease> map = [] {
      rt::DispatchMap<clsQORPdfRelease> m;
      auto data = [](V& a) { return rt::objectAs<orvane::ReleaseData>(rt::objectArg(a, 0)); };
      m.property("ReleaseEnabled", dispid_release::ReleaseEnabled,
                 [data](clsQORPdfRelease& o, V& a) { return Variant(o.get_ReleaseEnabled(data(a))); });
      m.method("ReleaseImages", dispid_release::ReleaseImages, [data](clsQORPdfRelease& o, V& a) {
        return Variant(o.ReleaseImages(data(a), rt::optTextArg(a, 1)));
      });
      m.property(
          "NonImageFileNotification", dispid_release::NonImageFileNotification,
          [](clsQORPdfRelease& o, V&) { return Variant(o.m_bNonImageFileNotification); },
          [](clsQORPdfRelease& o, V&, const Variant& v) { o.m_bNonImageFileNotification = rt::CBool(v); });
      return m;
    }();
    return map;
  }

  bool m_bNonImageFileNotification = false;
};

}  // namespace

rt::Ref<rt::Object> newQORPdfRelease() { return rt::Ref<rt::Object>(rt::make<clsQORPdfRelease>()); }

}  // namespace pdfserv

// The back end's life, working directory, waits and error texts. The engines
// live in clsQORPdfBackLocal.cpp (conversion) and clsQORPdfBackMerge.cpp (merge).
#include "Common/QORPDFLib/clsQORPdfBack.h"

#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORPDFLib/PdfBackErrors.h"
#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Common/QORPDFLib/frmPDFStatus.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Registry.h"
#include "Platform/Runtime/Text.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

constexpr int64_t kBytesPerImage = 350'000;
constexpr int64_t kMinimumFreeBytes = 5'000'000;
constexpr int kCleanRetries = 10;
constexpr int32_t kCleanRetryWaitSeconds = 5;

// Deletes every file directly in `folder`; subfolders stay.
void deleteFilesIn(const std::string& folder) {
  for (const sys::DirEntry& e : sys::listFolder(folder))
    if (!e.isFolder()) sys::deleteFile(sys::joinPath(folder, e.name));
}

}  // namespace

clsQORPdfBack::clsQORPdfBack() : m_oLog(rt::CreateObjectAs<qorlib::_clsQORLog>(qorlib::kProgIdQORLog)) {}

void clsQORPdfBack::RaiseBackEnd(int32_t code, const std::string& procedure) {
  rt::raise(code, "clsQORPdfBack." + procedure, BackEndErrorMessage(code));
}

std::string clsQORPdfBack::BackEndErrorMessage(int32_t code) {
  if (int32_t id = back::backEndTextId(code)) return strings().load(id);
  if (m_oPDF) {
    rt::Variant c(code);
    return rt::CStr(rt::callMethod(m_oPDF.get(), "GetErrorString", {rt::Variant::byRef(c)}));
  }
  return strings().load(text::kBackUnknownError);
}

std::string clsQORPdfBack::GetWindowsDir() {
  std::string folder = sys::systemFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

int64_t clsQORPdfBack::GetDiskFreeBytes(const std::string& root) { return sys::freeSpace(root); }

bool clsQORPdfBack::DiskSpaceSuffices(int64_t freeBytes, int16_t imageCount) {
  return freeBytes >= int64_t{imageCount} * kBytesPerImage && freeBytes >= kMinimumFreeBytes;
}

std::string clsQORPdfBack::DocumentFolderName(int32_t lUniqueDocId) {
  rt::Ref<rt::Object> library = rt::GlobalObject(qorlib::kProgIdQORLibrary);
  return rt::objectAs<qorlib::_clsQORLibrary>(library.get())->QORDirNameFromLong(lUniqueDocId);
}

std::string clsQORPdfBack::WorkingDirectoryName(int32_t lUniqueDocId) {
  return DocumentFolderName(lUniqueDocId) + ".pt";
}

void clsQORPdfBack::CreatePDFWorkingDirectory(int32_t lUniqueDocId, int16_t nTiffFileCount) {
  try {
    const std::string windows = GetWindowsDir();
    // The volume of the system folder holds the temp folder.
    if (!DiskSpaceSuffices(GetDiskFreeBytes(windows), nTiffFileCount))
      RaiseBackEnd(back::code::DiskSpace, "CreatePDFWorkingDirectory");
    if (windows.empty()) RaiseBackEnd(back::code::NoSystemFolder, "CreatePDFWorkingDirectory");
    const std::string temp = sys::joinPath(windows, "temp");
    if (!sys::folderExists(temp)) sys::createFolder(temp, true);
    // The id becomes hex digits only, so the name is always one plain component.
    const std::string dir = sys::joinPath(temp, WorkingDirectoryName(lUniqueDocId));
    if (sys::folderExists(dir))
      deleteFilesIn(dir);  // a second conversion of the same document starts clean
    else
      sys::createFolder(dir, true);
    PDFWorkingDirectory = dir;
  } catch (const rt::Error& e) {
    rt::raise(back::code::WorkingDirectory, "clsQORPdfBack.CreatePDFWorkingDirectory",
              BackEndErrorMessage(back::code::WorkingDirectory) + ": " + e.description());
  }
}

void clsQORPdfBack::DeletePDFWorkingDirectory() {
  if (TIFFWorkingDirectory.empty() || !sys::folderExists(TIFFWorkingDirectory)) return;
  CleanTempDir(TIFFWorkingDirectory);
  TIFFWorkingDirectory.clear();
}

void clsQORPdfBack::CleanTempDir(std::string strDir) {
  frmPDFStatus& status = frmPDFStatus::instance();
  std::string progress;
  status.SetCaptions(strings().load(text::kRemovingFiles), progress);
  status.Show(forms::vbModeless);
  try {
    WaitSeconds(1);
    std::string temp = sys::joinPath(GetWindowsDir(), "temp");
    if (!sys::folderExists(temp)) RaiseBackEnd(back::code::NoTempFolder, "CleanTempDir");
    if (!sys::folderExists(strDir)) RaiseBackEnd(back::code::NoWorkingFolder, "CleanTempDir");
    // The folder must lie below the temp folder once "." and ".." are resolved;
    // merely containing the temp folder's text anywhere would let a path such as
    // <temp>/../x reach folders outside it.
    // Both sides normalised: a root spelt with "//" or ".." must not make every
    // clean-up fail.
    strDir = sys::lexicallyNormal(strDir);
    temp = sys::lexicallyNormal(temp);
    if (strDir.size() <= temp.size() || strDir.compare(0, temp.size(), temp) != 0 || strDir[temp.size()] != '/')
      RaiseBackEnd(back::code::NotUnderTemp, "CleanTempDir");

    int retries = 0;
    while (strDir.size() > temp.size()) {
      bool testExists = true;
      for (;;) {
        try {
          if (!testExists || sys::folderExists(strDir)) {
            deleteFilesIn(strDir);
            // A folder that is the current one cannot be removed on every
            // platform the pack came from; step out of it first.
            if (rt::equalsNoCase(sys::currentFolder(), strDir)) sys::setCurrentFolder(sys::parentFolder(strDir));
            sys::removeFolder(strDir);
          }
          break;
        } catch (const rt::Error& e) {
          if (e.number() != rt::err::PathFileAccess || retries >= kCleanRetries) throw;
          ++retries;
          WaitSeconds(kCleanRetryWaitSeconds);
          testExists = false;
        }
      }
      const size_t cut = strDir.rfind('/');
      if (cut == std::string::npos || cut < temp.size()) break;
      strDir.resize(cut);
    }
  } catch (const rt::Error& e) {
    status.Hide();
    rt::raise(e.number(), "clsQORPdfBack.CleanTempDir", e.description());
  }
  status.Hide();
}

void clsQORPdfBack::WaitSeconds(int32_t n) {
  sys::Clock& clock = sys::clock();
  // The tick never wraps, so a wait across midnight ends on time.
  const int64_t start = (clock.tickMs() + 500) / 1000 * 1000;
  const int64_t deadline = start + int64_t{n} * 1000;
  for (int64_t left = deadline - clock.tickMs(); left > 0; left = deadline - clock.tickMs())
    clock.waitFor(nullptr, left);
  rt::DoEvents();
}

std::string clsQORPdfBack::GetOrvanePath() {
  const std::string folder = stitch::programFolder();
  if (folder.empty()) return {};
  return folder + "/";
}

}  // namespace pdfserv

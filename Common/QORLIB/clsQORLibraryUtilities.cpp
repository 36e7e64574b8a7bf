// clsQORLibrary: error texts, folder names, files and folders, tabs, the save
// question, help.
#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORLIB/QorLib4Strings.h"
#include "Common/QORLIB/clsQORLibraryImpl.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/HelpService.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace qorlib {
namespace {

// The library's own module name, as a program built from it would be called.
constexpr const char* kModuleName = "QorLib4";
constexpr const char* kRmDirSource = "clsQORLibrary.RmDirRecursive()";

// The system's temporary-folder buffer holds 255 characters.
constexpr int32_t kTempPathBuffer = 255;

// Text ids of the error numbers 0x80040001 .. 0x8004000A (10001 .. 10010 in order).
constexpr int32_t kFirstErrorText = 10001;
constexpr int32_t kUnknownErrorText = 10000;
constexpr int32_t kBatchIdErrorText = 10015;

// Key code and shift states of the tab-switching keys.
constexpr int16_t kKeyTab = 9;
constexpr int16_t kShiftCtrl = 2;
constexpr int16_t kShiftCtrlShift = 3;

constexpr int32_t kQuerySaveText = 1001;
constexpr int32_t kQuerySaveTitle = 1005;
constexpr int32_t kQuerySaveStyle = sys::mb::YesNoCancel + sys::mb::Question + sys::mb::SetForeground;

[[noreturn]] void raiseRmDir(int32_t number, int32_t textId) {
  rt::raise(number, kRmDirSource, strings().load(textId));
}

// The guards of the recursive delete. A tree may only be removed by a path that
// names it absolutely and that is neither a root nor a network share: a short or
// relative path (resolved against whatever the current folder happens to be) or
// a root would take far more with it than the caller meant.
void checkRemovablePath(const std::string& strDir) {
  if (rt::len(strDir) < 4) raiseRmDir(QOR_ERR_DELETE_ENTIRE_DRIVE, 10001);
  if (!sys::isAbsolute(strDir)) raiseRmDir(QOR_ERR_INTERNAL_DELETE_RELATIVE_PATH, 10003);
  if (sys::isRootOrShareRoot(strDir)) raiseRmDir(QOR_ERR_DELETE_ENTIRE_DRIVE, 10001);
}

bool isLink(const std::string& path) {
  try {
    return sys::attributes(path) & sys::attr::Link;
  } catch (const rt::Error&) {
    return false;  // not there at all
  }
}

bool listedByPlainListing(const sys::DirEntry& e) { return !(e.attributes & (sys::attr::Hidden | sys::attr::System)); }

// Removes a folder and everything below it: first the sub-folders (collected
// before any is removed), then the plain files, then the folder itself. Hidden
// and system entries are not listed, so a folder that holds one cannot be
// removed and the first failure ends the procedure. A link is never followed:
// it is deleted as itself, and whatever it points at stays.
void removeTree(const std::string& dir) {
  if (isLink(dir)) {
    sys::deleteFile(dir);
    return;
  }
  // The system's folder removal reports a folder that is not there as a path not found.
  if (!sys::pathExists(dir)) rt::raise(rt::err::PathNotFound);
  std::vector<std::string> folders;
  for (const sys::DirEntry& e : sys::listFolder(dir, "*")) {
    if (e.isFolder() && listedByPlainListing(e)) folders.push_back(sys::joinPath(dir, e.name));
  }
  for (const std::string& folder : folders) removeTree(folder);

  for (const sys::DirEntry& e : sys::listFolder(dir, "*")) {
    if (!e.isFolder() && listedByPlainListing(e)) sys::deleteFile(sys::joinPath(dir, e.name));
  }
  sys::removeFolder(dir);
}

}  // namespace

std::string clsQORLibrary::QORGetErrorMessage(int32_t& lError) {
  if (lError == QOR_ERR_SUCCESS) return {};
  if (lError >= QOR_ERR_DELETE_ENTIRE_DRIVE && lError <= QOR_ERR_BATCHFIELD_UNUSED)
    return strings().load(kFirstErrorText + (lError - QOR_ERR_DELETE_ENTIRE_DRIVE));
  if (lError == QOR_ERR_BATCHID_UNSET) return strings().load(kBatchIdErrorText);
  return strings().load(kUnknownErrorText);
}

std::string clsQORLibrary::QORDirNameFromLong(int32_t ll) {
  std::string digits = rt::hex(ll);
  return std::string(8 - digits.size(), '0') + digits;
}

std::string clsQORLibrary::QORTempDirGet() {
  std::string folder = sys::tempFolder();
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  if (rt::len(folder) > kTempPathBuffer) rt::raise(rt::err::InvalidCall);
  return folder;
}

// True only for a file that opens for reading (and is closed again at once); the
// open never blocks on a FIFO.
bool clsQORLibrary::QORFileExists(const std::string& strFullPath) { return sys::fileOpensForReading(strFullPath); }

std::string clsQORLibrary::QORFolderFromPath(const std::string& strPath) {
  // The search for a separator starts at the second character, so a leading
  // separator alone never cuts the path.
  size_t last = strPath.rfind('/');
  if (last == std::string::npos || last == 0) return strPath;
  return strPath.substr(0, last);
}

void clsQORLibrary::QORRmDirRecursive(const std::string& strDir) {
  checkRemovablePath(strDir);
  // Without a trailing "/" or "/." the system looks at a link itself, not
  // through it, and the tree removed is the one the guards checked.
  removeTree(sys::lexicallyNormal(strDir));
}

bool clsQORLibrary::QORExistsInCollection(rt::Object* col, std::string& strFindMe) {
  // A text against any value but Null compares as text, with letter case.
  for (const rt::Variant& item : rt::forEachItems(col)) {
    if (item.deref().isNull()) continue;
    if (rt::CStr(item) == strFindMe) return true;
  }
  return false;
}

bool clsQORLibrary::QORImageTypeIsMultiPage(int32_t eFileType) {
  return eFileType >= QOR_FORMAT_MTIFF_G4 && eFileType <= QOR_FORMAT_MTIFF_JPEG;
}

int16_t clsQORLibrary::QORTabControlGetNext(rt::Object* oTab, int16_t nKeyCode, int16_t nShift) {
  int16_t nTab = rt::CInt(rt::getProperty(oTab, "Tab"));
  int16_t nTabs = rt::CInt(rt::getProperty(oTab, "Tabs"));
  if (nKeyCode != kKeyTab) return 0;
  // Only the last tab wraps to the first and only the first to the last; a tab
  // outside the range simply moves on by one (16-bit arithmetic: 6 on overflow).
  auto integer = [](int32_t n) { return rt::CInt(rt::Variant(n)); };
  if (nShift == kShiftCtrl) return nTab == nTabs - 1 ? int16_t{0} : integer(nTab + 1);
  if (nShift == kShiftCtrlShift) return nTab == 0 ? integer(nTabs - 1) : integer(nTab - 1);
  return 0;
}

int16_t clsQORLibrary::QORSettingsQuerySave(const std::string& strTitle) {
  const std::string& title = strTitle.empty() ? strings().load(kQuerySaveTitle) : strTitle;
  return static_cast<int16_t>(sys::dialogs().messageBox(strings().load(kQuerySaveText), kQuerySaveStyle, title));
}

bool clsQORLibrary::QORIsCompiled() {
  std::string program = sys::runningProgramPath();
  std::string suffix = std::string(kModuleName) + ".EXE";
  int32_t n = rt::len(suffix);
  return rt::len(program) >= n && rt::equalsNoCase(rt::right(program, n), suffix);
}

std::string clsQORLibrary::QORCStrToVBStr(const std::string& strCStyle) {
  size_t nul = strCStyle.find('\0');
  if (nul == std::string::npos) rt::raise(rt::err::InvalidCall);
  return strCStyle.substr(0, nul);
}

void clsQORLibrary::QORHelpShow(const std::string& strFile, int32_t lContextID) {
  // The result is not looked at: the help system reports its own failures.
  sys::help().show({sys::HelpRequest::WinHelp, strFile, lContextID});
}

void clsQORLibrary::QORHTMLHelpShow(const std::string& strCHMFile, int32_t lContextID) {
  // Only a help system that cannot be started at all is the caller's error.
  if (!sys::help().show({sys::HelpRequest::HtmlHelp, strCHMFile, lContextID})) rt::raise(rt::err::FileNotFoundDll);
}

}  // namespace qorlib

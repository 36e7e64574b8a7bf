// The library's global utility class: folder names from numbers, error texts,
// file and folder helpers, link and field checks of a release setup, tab
// switching, the save question, help and the about box. Clients reach it as an
// application object (rt::GlobalObject(kProgIdQORLibrary)).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Object.h"

namespace qorlib {

inline constexpr const char* kProgIdQORLibrary = "QorLib4.clsQORLibrary";

// Dispatch identifiers: 0x60030000 + slot.
inline constexpr int32_t kLibraryDispidBase = 0x60030000;

// Members in slot order (slot = dispatch id - 0x60030000).
class _clsQORLibrary : public virtual rt::Object {
 public:
  // Success gives an empty text, and a number outside the library's own errors gives a general
  // one. The number itself is left unchanged.
  virtual std::string QORGetErrorMessage(int32_t& lError) = 0;                                   // 0
  // Pads the hexadecimal digits to eight, so 16 becomes "00000010" and the names sort and align by
  // length.
  virtual std::string QORDirNameFromLong(int32_t ll) = 0;                                         // 1
  // A folder found comes back with a closing "/", so a file name can be appended directly.
  virtual std::string QORTempDirGet() = 0;                                                        // 2
  virtual bool QORFileExists(const std::string& strFullPath) = 0;                                 // 3
  // "/a/b.txt" gives "/a", while "b.txt" and "/b.txt" come back unchanged.
  virtual std::string QORFolderFromPath(const std::string& strPath) = 0;                          // 4
  // Deletion is not undone on failure: what was removed before the error stays removed.
  virtual void QORRmDirRecursive(const std::string& strDir) = 0;                                  // 5
  // Looks at the items' values, not at their keys.
  virtual bool QORExistsInCollection(rt::Object* col, std::string& strFindMe) = 0;               // 6
  virtual bool QORImageTypeIsMultiPage(int32_t eFileType) = 0;                                    // 7
  // With a prefix "INV", the destination "INV::Total" is listed and "INVTotal" is not. An empty
  // prefix lists all undefined ones.
  virtual rt::Ref<rt::Collection> QORDestinationsUndefinedGet(rt::Object* oLinks,
                                                               const std::string& strPrefix = {}) = 0;  // 8
  virtual bool QORFieldIsUsed(const std::string& strSource, int32_t eType, rt::Object* oLinks) = 0;     // 9
  virtual rt::Ref<rt::Collection> QORFieldsUnusedGet(rt::Object* oSetupData, int32_t eType) = 0;        // 10
  // True when the user chooses OK, thus accepts saving with unused fields.
  virtual bool QORFieldsUnusedDisplay(rt::Object* colFields, int32_t eType, const std::string& strTitle) = 0;  // 11
  virtual bool QORFieldsOKToSave(rt::Object* oSetupData, const std::string& strTitle) = 0;              // 12
  virtual void QORCustomPropsLog(rt::Object* o, const std::string& strFile = {}) = 0;                   // 13
  virtual void QORLinksLog(rt::Object* o, const std::string& strFile = {}) = 0;                         // 14
  // Gives the tab to switch to. Keys other than Ctrl+Tab and Ctrl+Shift+Tab give 0, which is also
  // the number of the first tab.
  virtual int16_t QORTabControlGetNext(rt::Object* oTab, int16_t nKeyCode, int16_t nShift) = 0;         // 15
  virtual void QORAboutBox(rt::Object* icon, const std::string& strAppTitle, const std::string& strMajor,
                           const std::string& strMinor, const std::string& strRevision,
                           const std::string& strCopyright) = 0;                                         // 16
  // The result is the code of the chosen button: yes, no or cancel.
  virtual int16_t QORSettingsQuerySave(const std::string& strTitle = {}) = 0;                            // 17
  virtual bool QORIsCompiled() = 0;                                                                      // 18
  // The text up to its first NUL; a text without one raises an error.
  virtual std::string QORCStrToVBStr(const std::string& strCStyle) = 0;                                  // 19
  virtual void QORHelpShow(const std::string& strFile, int32_t lContextID = 0) = 0;                      // 20
  // Raises when help cannot be started, whereas QORHelpShow ignores the result.
  virtual void QORHTMLHelpShow(const std::string& strCHMFile, int32_t lContextID = 0) = 0;               // 21
  // 0 stands for a missing object as well as for a batch id that was not found.
  virtual int32_t QORBatchIDGet(rt::Object* oRelData) = 0;                                               // 22
  virtual void QORBatchIDSet(rt::Object* oSetupData) = 0;                                                // 23
};

}  // namespace qorlib

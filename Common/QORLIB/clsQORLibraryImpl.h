// The implementation class of clsQORLibrary. Its members are defined in one file
// per concern: clsQORLibraryUtilities.cpp (errors, files, folders, tabs, help),
// clsQORLibraryLinks.cpp (links, fields, logs, batch id), clsQORLibraryAbout.cpp
// (the about box); clsQORLibrary.cpp holds the late-bound member table.
#pragma once

#include "Common/QORLIB/clsQORLibrary.h"

namespace qorlib {

// Typed callers use the virtual methods directly and late-bound ones come through invoke, which
// calls the same methods. Default arguments are not repeated in the overrides: C++ takes them from
// the static type, so a call through this class must pass all arguments, while one through the
// interface may omit the optional ones.
class clsQORLibrary : public _clsQORLibrary {
 public:
  std::string typeName() const override { return "clsQORLibrary"; }
  // A new member needs an entry in the late-bound table besides its override, or clients that call
  // by name will not find it.
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

  // The reference is not const, so callers inside the class copy an error constant into a local
  // variable first.
  std::string QORGetErrorMessage(int32_t& lError) override;
  std::string QORDirNameFromLong(int32_t ll) override;
  std::string QORTempDirGet() override;
  bool QORFileExists(const std::string& strFullPath) override;
  std::string QORFolderFromPath(const std::string& strPath) override;
  void QORRmDirRecursive(const std::string& strDir) override;
  bool QORExistsInCollection(rt::Object* col, std::string& strFindMe) override;
  bool QORImageTypeIsMultiPage(int32_t eFileType) override;
  rt::Ref<rt::Collection> QORDestinationsUndefinedGet(rt::Object* oLinks, const std::string& strPrefix) override;
  bool QORFieldIsUsed(const std::string& strSource, int32_t eType, rt::Object* oLinks) override;
  rt::Ref<rt::Collection> QORFieldsUnusedGet(rt::Object* oSetupData, int32_t eType) override;
  bool QORFieldsUnusedDisplay(rt::Object* colFields, int32_t eType, const std::string& strTitle) override;
  // Builds on two others: QORFieldsUnusedGet collects the names, using QORFieldIsUsed for each,
  // and QORFieldsUnusedDisplay asks about them.
  bool QORFieldsOKToSave(rt::Object* oSetupData, const std::string& strTitle) override;
  void QORCustomPropsLog(rt::Object* o, const std::string& strFile) override;
  void QORLinksLog(rt::Object* o, const std::string& strFile) override;
  int16_t QORTabControlGetNext(rt::Object* oTab, int16_t nKeyCode, int16_t nShift) override;
  void QORAboutBox(rt::Object* icon, const std::string& strAppTitle, const std::string& strMajor,
                   const std::string& strMinor, const std::string& strRevision,
                   const std::string& strCopyright) override;
  int16_t QORSettingsQuerySave(const std::string& strTitle) override;
  bool QORIsCompiled() override;
  std::string QORCStrToVBStr(const std::string& strCStyle) override;
  void QORHelpShow(const std::string& strFile, int32_t lContextID) override;
  void QORHTMLHelpShow(const std::string& strCHMFile, int32_t lContextID) override;
  // Finds at release time what QORBatchIDSet linked at setup time.
  int32_t QORBatchIDGet(rt::Object* oRelData) override;
  void QORBatchIDSet(rt::Object* oSetupData) override;
};

}  // namespace qorlib

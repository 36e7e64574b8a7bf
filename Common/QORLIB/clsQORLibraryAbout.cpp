// clsQORLibrary: the about box.
#include "Common/QORLIB/clsQORLibraryImpl.h"
#include "Common/QORLIB/frmAbout.h"

namespace qorlib {

void clsQORLibrary::QORAboutBox(rt::Object* icon, const std::string& strAppTitle, const std::string& strMajor,
                                const std::string& strMinor, const std::string& strRevision,
                                const std::string& strCopyright) {
  // A new box each time, unloaded afterwards also when filling or showing it fails;
  // the failure then reaches the caller unchanged.
  rt::Ref<frmAbout> form = rt::make<frmAbout>();
  try {
    form->ShowForm(icon, strAppTitle, strMajor, strMinor, strRevision, strCopyright);
  } catch (...) {
    forms::Unload(*form);
    throw;
  }
  forms::Unload(*form);
}

}  // namespace qorlib

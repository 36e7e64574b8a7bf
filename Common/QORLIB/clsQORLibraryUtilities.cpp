// clsQORLibrary: error texts, folder names, files and folders, tabs, the save
// question, help. (Members are filled in as the system layer lands.)
#include "Common/QORLIB/clsQORLibraryImpl.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {

std::string clsQORLibrary::QORGetErrorMessage(int32_t&) { rt::raise(rt::err::InvalidCall); }
std::string clsQORLibrary::QORDirNameFromLong(int32_t) { rt::raise(rt::err::InvalidCall); }
std::string clsQORLibrary::QORTempDirGet() { rt::raise(rt::err::InvalidCall); }
bool clsQORLibrary::QORFileExists(const std::string&) { rt::raise(rt::err::InvalidCall); }
std::string clsQORLibrary::QORFolderFromPath(const std::string&) { rt::raise(rt::err::InvalidCall); }
void clsQORLibrary::QORRmDirRecursive(const std::string&) { rt::raise(rt::err::InvalidCall); }
bool clsQORLibrary::QORExistsInCollection(rt::Object*, std::string&) { rt::raise(rt::err::InvalidCall); }
bool clsQORLibrary::QORImageTypeIsMultiPage(int32_t) { rt::raise(rt::err::InvalidCall); }
int16_t clsQORLibrary::QORTabControlGetNext(rt::Object*, int16_t, int16_t) { rt::raise(rt::err::InvalidCall); }
int16_t clsQORLibrary::QORSettingsQuerySave(const std::string&) { rt::raise(rt::err::InvalidCall); }
bool clsQORLibrary::QORIsCompiled() { rt::raise(rt::err::InvalidCall); }
std::string clsQORLibrary::QORCStrToVBStr(const std::string&) { rt::raise(rt::err::InvalidCall); }
void clsQORLibrary::QORHelpShow(const std::string&, int32_t) { rt::raise(rt::err::InvalidCall); }
void clsQORLibrary::QORHTMLHelpShow(const std::string&, int32_t) { rt::raise(rt::err::InvalidCall); }

}  // namespace qorlib

// clsQORLibrary: links, unlinked fields, logs of a release setup, the batch id.
// (Members are filled in with the release interface.)
#include "Common/QORLIB/clsQORLibraryImpl.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {

rt::Ref<rt::Collection> clsQORLibrary::QORDestinationsUndefinedGet(rt::Object*, const std::string&) { rt::raise(rt::err::InvalidCall); }
bool clsQORLibrary::QORFieldIsUsed(const std::string&, int32_t, rt::Object*) { rt::raise(rt::err::InvalidCall); }
rt::Ref<rt::Collection> clsQORLibrary::QORFieldsUnusedGet(rt::Object*, int32_t) { rt::raise(rt::err::InvalidCall); }
bool clsQORLibrary::QORFieldsUnusedDisplay(rt::Object*, int32_t, const std::string&) { rt::raise(rt::err::InvalidCall); }
bool clsQORLibrary::QORFieldsOKToSave(rt::Object*, const std::string&) { rt::raise(rt::err::InvalidCall); }
void clsQORLibrary::QORCustomPropsLog(rt::Object*, const std::string&) { rt::raise(rt::err::InvalidCall); }
void clsQORLibrary::QORLinksLog(rt::Object*, const std::string&) { rt::raise(rt::err::InvalidCall); }
int32_t clsQORLibrary::QORBatchIDGet(rt::Object*) { rt::raise(rt::err::InvalidCall); }
void clsQORLibrary::QORBatchIDSet(rt::Object*) { rt::raise(rt::err::InvalidCall); }

}  // namespace qorlib

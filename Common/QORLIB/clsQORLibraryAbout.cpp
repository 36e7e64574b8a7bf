// clsQORLibrary: the about box. (Filled in with the forms model.)
#include "Common/QORLIB/clsQORLibraryImpl.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {

void clsQORLibrary::QORAboutBox(rt::Object*, const std::string&, const std::string&, const std::string&,
                                const std::string&, const std::string&) {
  rt::raise(rt::err::InvalidCall);
}

}  // namespace qorlib

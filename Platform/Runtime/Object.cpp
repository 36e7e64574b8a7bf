#include "Platform/Runtime/Object.h"

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Variant.h"

namespace rt {

int32_t Object::idOfName(const std::string&) { return DISPID_UNKNOWN; }

Variant Object::invoke(int32_t, InvokeKind, std::vector<Variant>&) { raise(err::NoSuchMember); }

}  // namespace rt

// The capture product's release objects as the library's members receive them:
// plain objects that must turn out to be of the release interface's type.
#pragma once

#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorlib {

// A release object that must be there: Nothing raises 91, another type 13.
template <class T>
T& requireReleaseObject(rt::Object* o) {
  T* t = rt::objectAs<T>(o);
  if (!t) rt::raise(rt::err::ObjectNotSet);
  return *t;
}

}  // namespace qorlib

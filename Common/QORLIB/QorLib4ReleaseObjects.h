// The capture product's release objects as the library's members receive them:
// plain objects that must turn out to be of the release interface's type.
#pragma once

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorlib {

// The object as T: null stays null (the member decides what Nothing means); an
// object of another type is a type mismatch (13), as when a client passes the
// wrong object to a typed parameter.
template <class T>
T* releaseObjectAs(rt::Object* o) {
  if (!o) return nullptr;
  auto* t = dynamic_cast<T*>(o);
  if (!t) rt::raise(rt::err::TypeMismatch);
  return t;
}

// The same for a late-bound argument; a value that is no object is 13 too.
template <class T>
T* releaseObjectAs(const rt::Variant& v) {
  if (v.isMissing() || v.isEmpty()) return nullptr;
  if (!v.isObject()) rt::raise(rt::err::TypeMismatch);
  return releaseObjectAs<T>(v.asObject().get());
}

// Like releaseObjectAs, but Nothing raises 91.
template <class T>
T& requireReleaseObject(rt::Object* o) {
  T* t = releaseObjectAs<T>(o);
  if (!t) rt::raise(rt::err::ObjectNotSet);
  return *t;
}

}  // namespace qorlib

// Inside the wrapper: raising its own errors and reading the database's lists.
#pragma once

#include <string>

#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud::detail {

// The wrapper's own failure: number -1 with the given source and text.
[[noreturn]] inline void fail(const std::string& source, const std::string& description) {
  rt::raise(kWrapperError, source, description);
}

// A batch whose lock another holds: the person learns which batch and who holds
// it, as far as the lock tells.
[[noreturn]] inline void failLocked(const std::string& source, orvane::BatchInfo& batch) {
  std::string holder;
  try {
    holder = batch.get_LockHolder();
  } catch (const rt::Error&) {
  }
  rt::raise(kWrapperError, source,
            "Could not lock batch '" + batch.get_Name() + "': " +
                (holder.empty() || holder == "another program" ? std::string("another program holds it")
                                                               : "it is held by " + holder));
}

// An object the caller must have set (a late-bound client may set an active
// object to Nothing); Nothing raises 91.
template <class T>
const rt::Ref<T>& need(const rt::Ref<T>& object) {
  if (!object) rt::raise(rt::err::ObjectNotSet);
  return object;
}

// Item i (from 1) of a list of objects, as T.
template <class T>
rt::Ref<T> itemAt(const rt::Ref<rt::Collection>& list, int32_t i) {
  return rt::Ref<T>(rt::objectAs<T>(list->Item(rt::Variant(i))));
}

// The first item of a list, or nothing when the list is empty.
template <class T>
rt::Ref<T> firstOf(const rt::Ref<rt::Collection>& list) {
  if (list->Count() == 0) return {};
  return itemAt<T>(list, 1);
}

// Every item of a list of objects, as T, in order.
template <class T>
std::vector<rt::Ref<T>> objectsOf(const rt::Ref<rt::Collection>& list) {
  std::vector<rt::Ref<T>> out;
  for (const rt::Variant& v : list->enumerate()) out.emplace_back(rt::objectAs<T>(v));
  return out;
}

}  // namespace zud::detail

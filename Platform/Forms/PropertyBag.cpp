/*
 * Stores named values for controls that save and restore their properties, leaving out those equal
 * to their default. A reader must therefore pass the same default as the writer, since
 * ReadProperty returns its own default for an absent name. Names go through rt::memberKey on both
 * sides.
 */
#include "Platform/Forms/PropertyBag.h"

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace forms {
namespace {

// Whether a written value equals its default (both as the same kind of value).
bool sameValue(const rt::Variant& a, const rt::Variant& b) {
  // Types must match first, so an Integer 0 and a Long 0 count as different and the value is
  // stored.
  if (a.type() != b.type()) return false;
  if (a.isObject()) return a.asObject().get() == b.asObject().get();
  if (a.isEmpty() || a.isNull()) return true;
  try {
    return rt::CStr(a) == rt::CStr(b);
  } catch (const rt::Error&) {
    // Values that cannot be compared as text count as different, so the written value is kept.
    return false;
  }
}

}  // namespace

rt::Variant PropertyBag::ReadProperty(const std::string& name, const rt::Variant& defaultValue) const {
  auto it = entries_.find(rt::memberKey(name));
  return it == entries_.end() ? defaultValue : it->second;
}

void PropertyBag::WriteProperty(const std::string& name, const rt::Variant& value, const rt::Variant& defaultValue) {
  std::string key = rt::memberKey(name);
  if (!defaultValue.isMissing() && sameValue(value.deref(), defaultValue.deref())) {
    // Erasing also removes an earlier value: writing 5 and then the default 0 leaves no entry.
    entries_.erase(key);
    return;
  }
  entries_[key] = value.deref();
}

bool PropertyBag::contains(const std::string& name) const { return entries_.count(rt::memberKey(name)) != 0; }

int32_t PropertyBag::idOfName(const std::string& name) {
  std::string key = rt::memberKey(name);
  if (key == "readproperty") return 1;
  if (key == "writeproperty") return 2;
  return rt::DISPID_UNKNOWN;
}

rt::Variant PropertyBag::invoke(int32_t dispid, rt::InvokeKind, std::vector<rt::Variant>& a) {
  if (dispid == 1) return ReadProperty(rt::CStr(rt::arg(a, 0)), rt::arg(a, 1).isMissing() ? rt::Variant() : rt::arg(a, 1));
  if (dispid == 2) {
    WriteProperty(rt::CStr(rt::arg(a, 0)), rt::arg(a, 1), rt::arg(a, 2));
    return {};
  }
  rt::raise(rt::err::NoSuchMember);
}

}  // namespace forms

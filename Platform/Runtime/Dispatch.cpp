/*
 * Reads the arguments of late-bound calls and forwards calls made by member name. The readers go
 * through arg, so a short argument list yields the missing marker instead of an access out of
 * range; property and method calls all pass through callByName.
 */
#include "Platform/Runtime/Dispatch.h"

#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Convert.h"

namespace rt {

std::string memberKey(const std::string& name) { return asciiLower(name); }

// A missing argument and a value that is no object both give null, without an error.
Object* objectArg(const std::vector<Variant>& args, size_t i) {
  const Variant& v = arg(args, i);
  return v.isObject() ? v.asObject().get() : nullptr;
}

std::string textArg(const std::vector<Variant>& args, size_t i) {
  const Variant& v = arg(args, i);
  return v.isMissing() ? std::string() : CStr(v);
}

int32_t longArg(const std::vector<Variant>& args, size_t i) {
  const Variant& v = arg(args, i);
  return v.isMissing() ? 0 : CLng(v);
}

std::optional<std::string> optTextArg(const std::vector<Variant>& args, size_t i) {
  const Variant& v = arg(args, i);
  // Keeps an omitted argument apart from one passed as "", which textArg cannot do.
  if (v.isMissing()) return std::nullopt;
  return CStr(v);
}

std::optional<int32_t> optLongArg(const std::vector<Variant>& args, size_t i) {
  const Variant& v = arg(args, i);
  if (v.isMissing()) return std::nullopt;
  return CLng(v);
}

Variant callByName(Object* obj, const std::string& name, InvokeKind kind, std::vector<Variant> args) {
  if (!obj) raise(err::ObjectNotSet);
  int32_t id = obj->idOfName(name);
  if (id == DISPID_UNKNOWN) raise(err::NoSuchMember);
  return obj->invoke(id, kind, args);
}

Variant getProperty(Object* obj, const std::string& name, std::vector<Variant> index) {
  return callByName(obj, name, InvokeKind::PropertyGet, std::move(index));
}

void setProperty(Object* obj, const std::string& name, const Variant& value, std::vector<Variant> index) {
  // The assigned value goes last, after the index arguments, where DispatchMap::invoke expects it.
  index.push_back(value);
  InvokeKind kind = value.isObject() ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut;
  callByName(obj, name, kind, std::move(index));
}

Variant callMethod(Object* obj, const std::string& name, std::vector<Variant> args) {
  return callByName(obj, name, InvokeKind::Method, std::move(args));
}

}  // namespace rt

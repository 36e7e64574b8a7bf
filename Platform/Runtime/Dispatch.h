// Late binding for the pack's classes: a per-class table of members, each with a
// name (matched without regard to case), a dispatch identifier and its handlers.
//
// A class answers late-bound calls with two one-line overrides:
//   int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
//   rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
//     return members().invoke(*this, id, k, a); }
// where members() returns a function-local static DispatchMap<Self> built once.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace rt {

// Argument i of a late-bound call, or the missing-argument marker when the caller
// passed fewer.
inline const Variant& arg(const std::vector<Variant>& args, size_t i) {
  static const Variant missing = Variant::missing();
  return i < args.size() ? args[i].deref() : missing;
}

// Readers of optional arguments: a missing argument gives the member's default.
// Conversions follow the runtime's rules (Convert.h).
rt::Object* objectArg(const std::vector<Variant>& args, size_t i);  // null unless an object
std::string textArg(const std::vector<Variant>& args, size_t i);   // "" when missing
int32_t longArg(const std::vector<Variant>& args, size_t i);       // 0 when missing
std::optional<std::string> optTextArg(const std::vector<Variant>& args, size_t i);
std::optional<int32_t> optLongArg(const std::vector<Variant>& args, size_t i);

// An object passed to a typed parameter, as T: null stays null (the member decides
// what Nothing means); an object of another type, or a value that is no object,
// is a type mismatch (13), as when a client passes the wrong thing.
template <class T>
T* objectAs(Object* o) {
  if (!o) return nullptr;
  T* t = dynamic_cast<T*>(o);
  if (!t) raise(err::TypeMismatch);
  return t;
}
template <class T>
T* objectAs(const Variant& v) {
  if (v.isMissing() || v.isEmpty()) return nullptr;
  if (!v.isObject()) raise(err::TypeMismatch);
  return objectAs<T>(v.asObject().get());
}

// Lower-cases an ASCII member name; member names are identifiers.
std::string memberKey(const std::string& name);

template <class Self>
class DispatchMap {
 public:
  using Getter = std::function<Variant(Self&, std::vector<Variant>&)>;
  using Putter = std::function<void(Self&, std::vector<Variant>&, const Variant&)>;
  using Method = std::function<Variant(Self&, std::vector<Variant>&)>;

  // A method; it also answers a property-get call, as the automation runtime allows.
  DispatchMap& method(const std::string& name, int32_t dispid, Method fn) {
    Member& m = add(name, dispid);
    m.call = std::move(fn);
    return *this;
  }
  // A property; the putter receives the assigned value (the last argument) and any
  // index arguments before it. A property without a putter is read-only.
  DispatchMap& property(const std::string& name, int32_t dispid, Getter get, Putter put = {}) {
    Member& m = add(name, dispid);
    m.get = std::move(get);
    m.put = std::move(put);
    return *this;
  }

  int32_t idOfName(const std::string& name) const {
    auto it = byName_.find(memberKey(name));
    return it == byName_.end() ? DISPID_UNKNOWN : it->second;
  }

  bool has(int32_t dispid) const { return members_.count(dispid) != 0; }

  Variant invoke(Self& self, int32_t dispid, InvokeKind kind, std::vector<Variant>& args) const {
    auto it = members_.find(dispid);
    if (it == members_.end()) raise(err::NoSuchMember);
    const Member& m = it->second;
    switch (kind) {
      case InvokeKind::Method:
        if (m.call) return m.call(self, args);
        if (m.get) return m.get(self, args);
        break;
      case InvokeKind::PropertyGet:
        if (m.get) return m.get(self, args);
        if (m.call) return m.call(self, args);
        break;
      case InvokeKind::PropertyPut:
      case InvokeKind::PropertyPutRef:
        if (m.put) {
          if (args.empty()) raise(err::WrongArgumentCount);
          Variant value = args.back().deref();
          std::vector<Variant> index(args.begin(), args.end() - 1);
          m.put(self, index, value);
          return {};
        }
        break;
    }
    raise(err::NoSuchMember);
  }

 private:
  struct Member {
    std::string name;
    Getter get;
    Putter put;
    Method call;
  };
  Member& add(const std::string& name, int32_t dispid) {
    byName_[memberKey(name)] = dispid;
    Member& m = members_[dispid];
    m.name = name;
    return m;
  }

  std::map<std::string, int32_t> byName_;
  std::map<int32_t, Member> members_;
};

// Calls a member of any object by name, as a late-binding client does. A missing
// member raises 438; a null object raises 91.
Variant callByName(Object* obj, const std::string& name, InvokeKind kind, std::vector<Variant> args = {});
Variant getProperty(Object* obj, const std::string& name, std::vector<Variant> index = {});
void setProperty(Object* obj, const std::string& name, const Variant& value, std::vector<Variant> index = {});
Variant callMethod(Object* obj, const std::string& name, std::vector<Variant> args = {});

}  // namespace rt

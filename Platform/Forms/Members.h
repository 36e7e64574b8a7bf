// Member tables of the controls: every control answers idOfName/invoke, so that
// hosts read and set its properties by name (a missing one raises 438). A kind's
// table is built once from the common parts and its own members; dispatch
// identifiers are given in the order members are added, and the kind's default
// property also answers DISPID_VALUE.
#pragma once

#include <string>
#include <vector>

#include "Platform/Runtime/Dispatch.h"

namespace forms {

class Control;
using Args = std::vector<rt::Variant>;
using Members = rt::DispatchMap<Control>;

// A kind's late-bound members, and the names of its read-write properties (what a
// new control-array element copies from the array's first element).
struct MemberTable {
  Members map;
  std::vector<std::string> copyable;
};

template <class T>
class MemberBuilder {
 public:
  explicit MemberBuilder(MemberTable& t) : m_(t.map), t_(t) {}

  // A property read with get(T&) and written with put(T&, const Variant&).
  template <class Get, class Put>
  MemberBuilder& prop(const std::string& name, Get get, Put put) {
    m_.property(
        name, next_++, [get](Control& c, Args&) { return rt::Variant(get(static_cast<T&>(c))); },
        [put](Control& c, Args&, const rt::Variant& v) { put(static_cast<T&>(c), v); });
    t_.copyable.push_back(name);
    return *this;
  }
  template <class Get>
  MemberBuilder& readOnly(const std::string& name, Get get) {
    m_.property(name, next_++, [get](Control& c, Args&) { return rt::Variant(get(static_cast<T&>(c))); });
    return *this;
  }
  // A property with index arguments (List(i), TabCaption(i)).
  template <class Get, class Put>
  MemberBuilder& indexed(const std::string& name, Get get, Put put) {
    m_.property(
        name, next_++, [get](Control& c, Args& a) { return rt::Variant(get(static_cast<T&>(c), a)); },
        [put](Control& c, Args& a, const rt::Variant& v) { put(static_cast<T&>(c), a, v); });
    return *this;
  }
  // A method; fn(T&, Args&) returns the result (an empty Variant for none).
  template <class Fn>
  MemberBuilder& method(const std::string& name, Fn fn) {
    m_.method(name, next_++, [fn](Control& c, Args& a) { return fn(static_cast<T&>(c), a); });
    return *this;
  }
  // The kind's default property (the value CStr of the control gives).
  template <class Get, class Put>
  MemberBuilder& defaultProp(const std::string& name, Get get, Put put) {
    m_.property(
        "", rt::DISPID_VALUE, [get](Control& c, Args&) { return rt::Variant(get(static_cast<T&>(c))); },
        [put](Control& c, Args&, const rt::Variant& v) { put(static_cast<T&>(c), v); });
    return prop(name, get, put);
  }

 private:
  Members& m_;
  MemberTable& t_;
  int32_t next_ = 1;
};

// The object argument of a late-bound call, or null.
using rt::objectArg;

}  // namespace forms

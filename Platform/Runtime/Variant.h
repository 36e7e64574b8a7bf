// The automation variant: the value type of late-bound calls and of the
// properties that hosts read and set by name.
//
// Conversions between kinds follow the original language runtime and live in
// Convert.h; this header only holds the value and its kind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Runtime/Object.h"

namespace rt {

enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  Integer = 2,   // int16_t
  Long = 3,      // int32_t
  Single = 4,    // float
  Double = 5,
  Currency = 6,  // int64_t scaled by 10,000
  Date = 7,      // days since 1899-12-30, fraction is the time of day
  String = 8,
  Object = 9,
  Error = 10,    // an error code; the missing optional argument is one
  Boolean = 11,
  Byte = 17,
  Array = 8192,  // a zero-based array of variants
};

// The error code a missing optional argument carries.
inline constexpr int32_t DISP_E_PARAMNOTFOUND = static_cast<int32_t>(0x80020004u);

struct Currency {
  int64_t scaled = 0;  // value times 10,000
  bool operator==(const Currency&) const = default;
};
struct DateValue {
  double days = 0;
  bool operator==(const DateValue&) const = default;
};
struct ErrorValue {
  int32_t code = 0;
  bool operator==(const ErrorValue&) const = default;
};
struct NullValue {
  bool operator==(const NullValue&) const = default;
};

class Variant {
 public:
  using ArrayPtr = std::shared_ptr<std::vector<Variant>>;

  Variant() = default;  // Empty
  Variant(bool b) : v_(b) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t l) : v_(l) {}
  Variant(uint8_t b) : v_(b) {}
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(DateValue d) : v_(d) {}
  Variant(ErrorValue e) : v_(e) {}
  Variant(NullValue n) : v_(n) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(Ref<Object> o) : v_(std::move(o)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>>>
  Variant(const Ref<T>& o) : v_(Ref<Object>(o.get())) {}
  Variant(ArrayPtr a) : v_(std::move(a)) {}

  static Variant null() { return Variant(NullValue{}); }
  static Variant missing() { return Variant(ErrorValue{DISP_E_PARAMNOTFOUND}); }
  static Variant array(std::vector<Variant> items) {
    return Variant(std::make_shared<std::vector<Variant>>(std::move(items)));
  }
  // A by-reference argument: the callee reads and writes *target.
  static Variant byRef(Variant& target) {
    Variant v;
    v.ref_ = &target;
    return v;
  }

  VarType type() const;
  bool isEmpty() const { return type() == VarType::Empty; }
  bool isNull() const { return type() == VarType::Null; }
  bool isMissing() const;
  bool isObject() const { return type() == VarType::Object; }
  bool isByRef() const { return ref_ != nullptr; }

  // The value a by-reference variant points at (itself otherwise).
  const Variant& deref() const { return ref_ ? *ref_ : *this; }
  Variant& deref() { return ref_ ? *ref_ : *this; }
  // Assigns through a reference, or to this variant when it holds none.
  void assign(const Variant& value) { deref() = value.deref(); }

  // Direct access to the held value; the caller has checked type().
  bool asBool() const { return std::get<bool>(deref().v_); }
  int16_t asInteger() const { return std::get<int16_t>(deref().v_); }
  int32_t asLong() const { return std::get<int32_t>(deref().v_); }
  uint8_t asByte() const { return std::get<uint8_t>(deref().v_); }
  float asSingle() const { return std::get<float>(deref().v_); }
  double asDouble() const { return std::get<double>(deref().v_); }
  Currency asCurrency() const { return std::get<Currency>(deref().v_); }
  DateValue asDate() const { return std::get<DateValue>(deref().v_); }
  int32_t asError() const { return std::get<ErrorValue>(deref().v_).code; }
  const std::string& asString() const { return std::get<std::string>(deref().v_); }
  const Ref<Object>& asObject() const { return std::get<Ref<Object>>(deref().v_); }
  const ArrayPtr& asArray() const { return std::get<ArrayPtr>(deref().v_); }

 private:
  using Storage = std::variant<std::monostate, NullValue, int16_t, int32_t, float, double, Currency,
                               DateValue, std::string, Ref<Object>, ErrorValue, bool, uint8_t, ArrayPtr>;
  Storage v_;
  Variant* ref_ = nullptr;  // set only for by-reference arguments
};

}  // namespace rt

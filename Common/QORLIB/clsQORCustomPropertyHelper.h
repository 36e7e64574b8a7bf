// A wrapper around the custom properties of a release setup: add replaces,
// lookups of absent names give Empty instead of failing.
#pragma once

#include <cstdint>

#include "Platform/OrvaneCapture/ReleaseCustomProperties.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorlib {

inline constexpr const char* kProgIdQORCustomPropertyHelper = "QorLib4.clsQORCustomPropertyHelper";

namespace dispid_cph {
inline constexpr int32_t Init = 0x60030000;
inline constexpr int32_t Add = 0x60030001;
inline constexpr int32_t Item = 0x60030002;
inline constexpr int32_t Remove = 0x60030003;
inline constexpr int32_t RemoveAll = 0x60030004;
}  // namespace dispid_cph

// Members in the order of the interface table.
class _clsQORCustomPropertyHelper : public virtual rt::Object {
 public:
  // Holds the collection until the helper ends.
  virtual void Init(orvane::ReleaseCustomProperties* CustomPropertyDataObject) = 0;
  // Removes the property of that name, then adds it with the value, both as text,
  // so it stands last. Never reports a failure.
  virtual void Add(const rt::Variant& varName, const rt::Variant& varValue) = 0;
  // The property's value text; Empty when it cannot be found.
  virtual rt::Variant Item(const rt::Variant& varName) = 0;
  // A failure is raised again with its number and description and the source
  // "clsCustomPropertyHelper.Remove" / "clsCustomPropertyHelper.RemoveAll".
  virtual void Remove(const rt::Variant& varName) = 0;
  virtual void RemoveAll() = 0;
};

}  // namespace qorlib

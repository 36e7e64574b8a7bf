// The custom properties of a release setup: named texts that a release script
// keeps in its setup. Names are matched in exact letter case.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace orvane {

class ReleaseCustomProperty : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  virtual std::string get_Value() = 0;
  virtual void put_Value(const std::string& value) = 0;
};

// Enumerates its properties (rt::Enumerable) in stored order.
class ReleaseCustomProperties : public rt::Enumerable {
 public:
  virtual int32_t Count() = 0;
  // The property of that name (a text) or at that 1-based position (a number).
  // Absent: ORV_E_ITEM_NOT_FOUND.
  virtual rt::Ref<ReleaseCustomProperty> Item(const rt::Variant& key) = 0;
  // Stores a property and returns it; a name already held keeps its place and
  // takes the new value.
  virtual rt::Ref<ReleaseCustomProperty> Add(const std::string& name, const std::string& value) = 0;
  // Absent: ORV_E_ITEM_NOT_FOUND.
  virtual void Remove(const rt::Variant& key) = 0;
  virtual void RemoveAll() = 0;
};

}  // namespace orvane

// The host's property bag of a user control: one entry per property under the
// property's own name (matched without regard to case). A value written equal to its
// default is not stored, and a read of an absent entry gives the default, so that
// only what differs from the defaults is kept.
#pragma once

#include <map>
#include <string>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace forms {

class PropertyBag : public rt::Object {
 public:
  std::string typeName() const override { return "PropertyBag"; }

  rt::Variant ReadProperty(const std::string& name, const rt::Variant& defaultValue = rt::Variant()) const;
  void WriteProperty(const std::string& name, const rt::Variant& value,
                     const rt::Variant& defaultValue = rt::Variant::missing());
  bool contains(const std::string& name) const;
  size_t size() const { return entries_.size(); }

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  std::map<std::string, rt::Variant> entries_;  // by lower-case name
};

}  // namespace forms

// The system-font fix: gives a form and its controls the system's own interface font
// when it is not the face the forms were designed with. A global class: clients
// reach it as an application object (rt::GlobalObject(kProgIdQORInternational)).
#pragma once

#include <cstdint>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorlib {

inline constexpr const char* kProgIdQORInternational = "QorLib4.clsQORInternational";

namespace dispid_international {
inline constexpr int32_t QORFontsCorrect = 0x60030000;
}  // namespace dispid_international

class _clsQORInternational : public virtual rt::Object {
 public:
  // oForm (by reference) must hold a form, else 13 before anything changes. A control
  // without a font, or one that refuses the name, is passed over.
  virtual void QORFontsCorrect(rt::Variant& oForm) = 0;
};

}  // namespace qorlib

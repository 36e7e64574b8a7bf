#include "Platform/Runtime/Variant.h"

namespace rt {

VarType Variant::type() const {
  const Variant& v = deref();
  switch (v.v_.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::Integer;
    case 3: return VarType::Long;
    case 4: return VarType::Single;
    case 5: return VarType::Double;
    case 6: return VarType::Currency;
    case 7: return VarType::Date;
    case 8: return VarType::String;
    case 9: return VarType::Object;
    case 10: return VarType::Error;
    case 11: return VarType::Boolean;
    case 12: return VarType::Byte;
    default: return VarType::Array;
  }
}

bool Variant::isMissing() const {
  return type() == VarType::Error && asError() == DISP_E_PARAMNOTFOUND;
}

}  // namespace rt

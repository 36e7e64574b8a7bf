#include "Platform/XBase/IndexKey.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace xb {

namespace {

inline constexpr char kNullMarker = '\0';
inline constexpr char kValueMarker = static_cast<char>(0x80);

std::string bigEndian(uint64_t bits, size_t bytes) {
  std::string k(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) k[i] = static_cast<char>((bits >> (8 * (bytes - 1 - i))) & 0xFF);
  return k;
}

std::string valueKey(const Value& v, const KeyForm& form, size_t length) {
  switch (form.kind) {
    case Value::Kind::Text: {
      std::string k = v.text.substr(0, length);
      k.resize(length, ' ');
      return k;
    }
    case Value::Kind::Logical: return std::string(1, v.logical ? 'T' : 'F');
    default: {
      if (form.integer) {
        const double n = std::isfinite(v.number) ? std::trunc(v.number) : 0;
        const auto i = static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
        return bigEndian(static_cast<uint32_t>(i) ^ 0x80000000u, 4);
      }
      double d = v.number == 0 ? 0.0 : v.number;  // -0 sorts as 0
      uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
      return bigEndian(bits, 8);
    }
  }
}

}  // namespace

std::string indexKey(const Value& v, const KeyForm& form) {
  if (!form.nullable) return valueKey(v, form, form.length);
  const size_t length = form.length > 0 ? form.length - 1 : 0;
  if (v.null) return std::string(1, kNullMarker) + std::string(length, '\0');
  return kValueMarker + valueKey(v, form, length);
}

size_t keyLengthOf(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Text: return v.text.size();
    case Value::Kind::Logical: return 1;
    default: return 8;
  }
}

}  // namespace xb

#include "Platform/XBase/IndexKey.h"

#include <cstdint>
#include <cstring>

namespace xb {

std::string indexKey(const Value& v, size_t keyLength) {
  switch (v.kind) {
    case Value::Kind::Text: {
      std::string k = v.text.substr(0, keyLength);
      k.resize(keyLength, ' ');
      return k;
    }
    case Value::Kind::Logical: return std::string(1, v.logical ? 'T' : 'F');
    default: {
      double d = v.number == 0 ? 0.0 : v.number;  // -0 sorts as 0
      uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
      std::string k(8, '\0');
      for (int i = 0; i < 8; ++i) k[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
      return k;
    }
  }
}

size_t keyLengthOf(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Text: return v.text.size();
    case Value::Kind::Logical: return 1;
    default: return 8;
  }
}

}  // namespace xb

// INI access for release scripts: integer and text values of a profile file, or
// of the main settings file when no file is named. A global class without state:
// clients reach it as an application object (rt::GlobalObject(kProgIdQORIni)).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"

namespace qorlib {

inline constexpr const char* kProgIdQORIni = "QorLib4.clsQORIni";

// Dispatch identifiers: 0x60030000 + slot.
inline constexpr int32_t kIniDispidBase = 0x60030000;

// Members in slot order. Failures show only in the results: a read gives the
// default, a write 0. A write whose texts could add a line, a section or a key
// to the file is refused (0) and leaves the file as it was.
class _clsQORIni : public virtual rt::Object {
 public:
  virtual int32_t QORIniIntegerGet(const std::string& strSection, const std::string& strKey,
                                   const std::string& strFile = {}, int32_t lDefault = 0) = 0;          // 0
  // Writes the number as decimal text; non-zero when written.
  virtual int32_t QORIniIntegerPut(const std::string& strSection, const std::string& strKey, int32_t lValue,
                                   const std::string& strFile = {}) = 0;                                 // 1
  // The value cut to 511 characters, or strDefault when the key is absent.
  virtual std::string QORIniStringGet(const std::string& strSection, const std::string& strKey,
                                      const std::string& strFile = {}, const std::string& strDefault = {}) = 0;  // 2
  // Non-zero when written; an empty value keeps the key with an empty value.
  virtual int32_t QORIniStringPut(const std::string& strSection, const std::string& strKey,
                                  const std::string& strValue, const std::string& strFile = {}) = 0;     // 3
};

}  // namespace qorlib

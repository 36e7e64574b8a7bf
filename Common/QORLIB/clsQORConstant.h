// The custom-property names that the earlier 2.x release script kept in a release
// setup, and the program identifier and version such a script must have to be
// upgraded. A global class (rt::GlobalObject(kProgIdQORConstant)) without state.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorlib {

inline constexpr const char* kProgIdQORConstant = "QorLib4.clsQORConstant";

// The values, for the library's own use (the upgrade checks them).
namespace qor20 {
inline constexpr const char* Base = "2.0 Base";
inline constexpr const char* Offset = "2.0 Offset";
inline constexpr const char* Disposition = "2.0 Disposition";
inline constexpr const char* ReleaseType = "2.0 ReleaseType";
inline constexpr const char* UseQMV = "2.0 UseQMV";
inline constexpr const char* QMVPassword = "2.0 QMVPassword";
inline constexpr const char* QMVProfile = "2.0 QMVProfile";
inline constexpr const char* QMVProfileCount = "2.0 QMVProfileCount";
inline constexpr const char* QMVProfileIndex = "2.0 QMVProfileIndex";
inline constexpr const char* QMVServer = "2.0 QMVServer";
inline constexpr const char* QMVUser = "2.0 QMVUser";
inline constexpr const char* Version = "2.x";
inline constexpr const char* ProgID = "OrvRel.exe";
}  // namespace qor20

// Read-only properties in slot order; dispatch identifiers run from 0x6803000C
// (QOR20Base) down to 0x68030000 (QOR20ProgID). The first eleven are names of
// custom properties (keys), not values.
class _clsQORConstant : public virtual rt::Object {
 public:
  virtual std::string get_QOR20Base() = 0;
  virtual std::string get_QOR20Offset() = 0;
  virtual std::string get_QOR20Disposition() = 0;
  virtual std::string get_QOR20ReleaseType() = 0;
  virtual std::string get_QOR20UseQMV() = 0;
  virtual std::string get_QOR20QMVPassword() = 0;
  virtual std::string get_QOR20QMVProfile() = 0;
  virtual std::string get_QOR20QMVProfileCount() = 0;
  virtual std::string get_QOR20QMVProfileIndex() = 0;
  virtual std::string get_QOR20QMVServer() = 0;
  virtual std::string get_QOR20QMVUser() = 0;
  virtual std::string get_QOR20Version() = 0;
  virtual rt::Variant get_QOR20ProgID() = 0;  // a variant holding the text
};

}  // namespace qorlib

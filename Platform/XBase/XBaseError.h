// Failures of the xBase engine. Every failure is an rt::Error: file-system
// failures carry the runtime's numbers (53, 70, 75), the engine's own failures
// carry the numbers below, so that a caller can tell a damaged file from a
// refused lock or a bad expression.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Error.h"

namespace xb {

namespace err {
inline constexpr int32_t Base = rt::err::ObjectErrorBase + 0x0E00;
inline constexpr int32_t BadTable = Base + 1;         // the .dbf header or a record is damaged
inline constexpr int32_t BadIndex = Base + 2;         // the .cdx file is damaged
inline constexpr int32_t BadMemo = Base + 3;          // the .fpt file is damaged
inline constexpr int32_t NoSuchField = Base + 4;      // no field of that name
inline constexpr int32_t BadExpression = Base + 5;    // syntax or type error in an expression
inline constexpr int32_t LockRefused = Base + 6;      // a lock was not granted within the retry bound
inline constexpr int32_t NotLocked = Base + 7;        // a write without the record's lock, where locks are enforced
inline constexpr int32_t BadValue = Base + 8;         // a value does not fit its field
inline constexpr int32_t NoRecord = Base + 9;         // no current record
inline constexpr int32_t BadDefinition = Base + 10;   // an invalid field or tag definition
inline constexpr int32_t ReadOnly = Base + 11;        // the table was opened without write access
inline constexpr int32_t UnusableTag = Base + 12;     // a tag the engine cannot evaluate or keep up to date
}  // namespace err

inline constexpr const char* kSource = "XBase";

// Raises one of the engine's own failures.
[[noreturn]] inline void fail(int32_t number, const std::string& description) {
  rt::raise(number, kSource, description);
}

}  // namespace xb

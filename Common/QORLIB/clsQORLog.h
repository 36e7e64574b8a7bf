// The trace log: entry, exit, variable, status and error lines of a client's
// procedures, each handed at once to the debug-output library. Each log object
// keeps its own depth (0..20), which indents its lines by three blanks a level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace qorlib {

inline constexpr const char* kProgIdQORLog = "QorLib4.clsQORLog";

// Dispatch identifiers of _clsQORLog.
namespace dispid_log {
inline constexpr int32_t m_boolEnable = 0x40030003;
inline constexpr int32_t FunctionAutoLog = 0x60030001;
inline constexpr int32_t FunctionEntryLog = 0x60030002;
inline constexpr int32_t FunctionExitLog = 0x60030003;
inline constexpr int32_t StringLog = 0x60030004;
inline constexpr int32_t VariableLog = 0x60030006;
inline constexpr int32_t Assert = 0x60030007;
inline constexpr int32_t ZERRLog = 0x60030008;
inline constexpr int32_t ErrorLog = 0x60030009;
}  // namespace dispid_log

// Members in the order of the interface table. A failure of the debug-output
// library reaches the caller as an rt::Error (48 or 453).
class _clsQORLog : public virtual rt::Object {
 public:
  // The output switch (on at creation); while off nothing is written but the depth still moves.
  virtual bool get_m_boolEnable() = 0;
  virtual void put_m_boolEnable(bool value) = 0;
  // Entry line, depth up, and the exit line is written again when the object ends.
  virtual void FunctionAutoLog(const std::string& strFunction) = 0;
  virtual void FunctionEntryLog(const std::string& strFunction) = 0;
  // Depth down, then the exit line; a missing vntReturn writes no value. A value
  // without text (null) raises the runtime's conversion error and writes nothing.
  virtual void FunctionExitLog(const std::string& strFunction, const rt::Variant& vntReturn = rt::Variant::missing()) = 0;
  // The text unchanged, unindented.
  virtual void StringLog(const std::string& strString) = 0;
  virtual void VariableLog(const std::string& strDescription, const rt::Variant& vntVariable) = 0;
  virtual void Assert(bool bCondition, std::optional<std::string> strFile = std::nullopt,
                      std::optional<int32_t> lngLine = std::nullopt) = 0;
  virtual void ZERRLog(int32_t lngError, std::optional<std::string> strFile = std::nullopt,
                       std::optional<int32_t> lngLine = std::nullopt) = 0;
  // Reads Description, Number and Source of the runtime's error object by name.
  virtual void ErrorLog(rt::Object* oError) = 0;
};

}  // namespace qorlib

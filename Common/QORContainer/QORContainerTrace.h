// The trace scope of one of the frame's routines: a trace log object of its own
// (QorLib4's clsQORLog, created by program identifier), the entry line
// "-> QORContainer.<routine>()" now and the exit line when the scope ends.
#pragma once

#include <string>

#include "Common/QORLIB/clsQORLog.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace qorcntnr {

class TraceScope {
 public:
  explicit TraceScope(const std::string& routine)
      : log_(rt::CreateObjectAs<qorlib::_clsQORLog>(qorlib::kProgIdQORLog)) {
    log_->FunctionAutoLog("QORContainer." + routine);
  }
  // An event line ("Before RaiseEvent ..."), unindented.
  void line(const std::string& text) { log_->StringLog(text); }
  // "name = value", indented by the scope's depth.
  void variable(const std::string& name, const rt::Variant& value) { log_->VariableLog(name, value); }

 private:
  rt::Ref<qorlib::_clsQORLog> log_;
};

}  // namespace qorcntnr

/*
 * Runs a body with a fresh trace log and stops an rt::Error here, after writing it to that log;
 * exceptions of other types pass through.
 */
#include "Common/QORLIB/TracedProcedure.h"

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {

rt::Ref<_clsQORLog> newTraceLog() { return rt::CreateObjectAs<_clsQORLog>(kProgIdQORLog); }

void tracedProcedure(const std::string& scope, const std::string& where,
                     const std::function<void(_clsQORLog& log)>& body) {
  // Declared outside the try so that the handler can still write to it; it is null there when
  // creating the log failed.
  rt::Ref<_clsQORLog> log;
  try {
    log = newTraceLog();
    log->FunctionAutoLog(scope);
    body(*log);
  } catch (const rt::Error& e) {
    if (!log) return;  // no trace to write to
    try {
      log->StringLog("Error " + std::to_string(e.number()) + " (" + e.description() + ") occurred in " + where);
    } catch (const rt::Error&) {
    }
  }
}

}  // namespace qorlib

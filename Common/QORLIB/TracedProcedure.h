// The trace scope of a dialog's procedure: a trace log of its own (clsQORLog), the
// entry line now and the exit line when the procedure ends. A failure inside is not
// passed on: it is written to the trace as
//   Error <number> (<description>) occurred in <procedure>
// and the procedure ends there, as the dialogs' event procedures require.
#pragma once

#include <functional>
#include <string>

#include "Common/QORLIB/clsQORLog.h"

namespace qorlib {

// A new trace log object, created by program identifier.
rt::Ref<_clsQORLog> newTraceLog();

// Runs body(log) inside the scope `scope`; an rt::Error is traced under `where`.
void tracedProcedure(const std::string& scope, const std::string& where,
                     const std::function<void(_clsQORLog& log)>& body);

}  // namespace qorlib

// The trace channel: the two entry points of the debug-output library, which is
// loaded on first use from the pack's library folder (or the path named by
// QOR_DEBUG_LIBRARY). Text is passed as the caller gives it (already ANSI).
#pragma once

#include <cstdint>
#include <string>

namespace sys {

// Hands one line to the library. Raises rt::Error 48 when the library cannot be
// loaded and 453 when it lacks the entry point.
void debugOut(const std::string& text);

// Reports a failed assertion to the library; raises as debugOut does.
void assertFailedLine(const std::string& file, const std::string& message, int32_t line);

}  // namespace sys

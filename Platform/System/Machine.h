// The computer and the running program.
#pragma once

#include <string>

namespace sys {

// This computer's name as the original reports it: upper case, at most 15
// characters, the host name up to its first point. QOR_COMPUTER_NAME overrides
// it (tests and demos that must name the machine).
std::string computerName();

// The full path of the running program's executable.
std::string runningProgramPath();

}  // namespace sys

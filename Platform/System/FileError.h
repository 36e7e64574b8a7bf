// The one place where operating-system failures of the file layer become the
// runtime's error numbers (53 file not found, 75 path/file access error, ...).
#pragma once

#include <cstdint>
#include <string>

namespace sys {

// What a failed call was about: a missing entry is "file not found" (53) for a
// file and "path not found" (76) for a folder or a path.
enum class FileTarget { File, Folder };

// The runtime's error number for an errno value.
int32_t fileErrorNumber(int errnoValue, FileTarget target);

// Raises the runtime's error for an errno value, with its standard text.
[[noreturn]] void raiseFileError(int errnoValue, FileTarget target);

}  // namespace sys

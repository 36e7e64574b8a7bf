// The debug-output library: the trace channel's far end. It appends what it is
// given to the file named by QOR_DEBUG_OUTPUT and drops it when none is set.
// Text arrives already converted to the ANSI code page; it is written unchanged.
// The trace may hold what a user typed: the file is the user's only (0600), and
// it is written through the file layer, so never through a link or into a FIFO.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "Platform/System/FileSystem.h"

namespace {

std::mutex g_lock;

void appendToOutput(const std::string& bytes) {
  const char* path = std::getenv("QOR_DEBUG_OUTPUT");
  if (!path || !*path) return;
  std::lock_guard<std::mutex> hold(g_lock);
  try {
    sys::appendFile(path, bytes, /*privateMode=*/true);
  } catch (...) {
    // A trace that cannot be written is dropped: tracing never stops the program.
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t ZlqDebugOut(const char* text) {
  appendToOutput(text ? text : "");
  return 1;
}

__attribute__((visibility("default"))) int32_t ZlqAssertFailedLine(const char* file, const char* message,
                                                                    int32_t line) {
  std::string entry = "Assertion failed: ";
  entry += message ? message : "";
  entry += " File: ";
  entry += file ? file : "";
  entry += " Line: " + std::to_string(line) + "\r\n";
  appendToOutput(entry);
  return 1;
}

}  // extern "C"

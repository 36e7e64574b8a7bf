// The debug-output library: the trace channel's far end. It appends what it is
// given to the file named by QOR_DEBUG_OUTPUT and drops it when none is set.
// Text arrives already converted to the ANSI code page; it is written unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;

void appendToOutput(const std::string& bytes) {
  const char* path = std::getenv("QOR_DEBUG_OUTPUT");
  if (!path || !*path) return;
  std::lock_guard<std::mutex> hold(g_lock);
  if (FILE* f = std::fopen(path, "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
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

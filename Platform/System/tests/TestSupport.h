// Helpers shared by the system layer's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "Platform/Runtime/Error.h"
#include "Platform/System/Folders.h"

namespace sys::test {

// The runtime error number that f raises; 0 when it raises none.
inline int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

// A fresh private folder for one test, removed with everything in it after.
struct ScratchFolder {
  explicit ScratchFolder(const std::string& prefix) : path(createWorkingFolder(prefix)) {}
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

}  // namespace sys::test

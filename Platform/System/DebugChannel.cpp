#include "Platform/System/DebugChannel.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "Platform/Runtime/Error.h"

namespace sys {
namespace {

using DebugOutFn = int32_t (*)(const char*);
using AssertFn = int32_t (*)(const char*, const char*, int32_t);

// The library sits beside this one unless the environment names another.
std::string libraryPath() {
  if (const char* p = std::getenv("QOR_DEBUG_LIBRARY"); p && *p) return p;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&libraryPath), &info) && info.dli_fname) {
    std::string self = info.dli_fname;
    auto slash = self.rfind('/');
    if (slash != std::string::npos) return self.substr(0, slash + 1) + "libZlq310.so";
  }
  return "libZlq310.so";
}

// Loaded handles are kept for the life of the process, one per path, so that a
// test that points the channel elsewhere gets what it named.
void* entryPoint(const char* name) {
  static std::mutex lock;
  static std::string loadedPath;
  static void* handle = nullptr;
  std::lock_guard<std::mutex> hold(lock);
  std::string path = libraryPath();
  if (!handle || path != loadedPath) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) rt::raise(rt::err::FileNotFoundDll, "Zlq310");
    handle = h;
    loadedPath = path;
  }
  void* fn = dlsym(handle, name);
  if (!fn) rt::raise(rt::err::EntryPointNotFound, "Zlq310");
  return fn;
}

}  // namespace

void debugOut(const std::string& text) {
  reinterpret_cast<DebugOutFn>(entryPoint("ZlqDebugOut"))(text.c_str());
}

void assertFailedLine(const std::string& file, const std::string& message, int32_t line) {
  reinterpret_cast<AssertFn>(entryPoint("ZlqAssertFailedLine"))(file.c_str(), message.c_str(), line);
}

}  // namespace sys

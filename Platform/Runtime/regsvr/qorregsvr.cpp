// Registers a component library's classes into a registry file by calling the
// library's own register entry point (or its unregister entry point with -u).
//   qorregsvr [-u] REGISTRY-FILE LIBRARY
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  bool unregister = argc > 1 && std::string(argv[1]) == "-u";
  int first = unregister ? 2 : 1;
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: qorregsvr [-u] REGISTRY-FILE LIBRARY\n");
    return 2;
  }
  const char* registry = argv[first];
  char* library = realpath(argv[first + 1], nullptr);
  if (!library) {
    std::fprintf(stderr, "qorregsvr: %s not found\n", argv[first + 1]);
    return 1;
  }
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "qorregsvr: %s\n", dlerror());
    return 1;
  }
  int32_t result;
  if (unregister) {
    auto fn = reinterpret_cast<int32_t (*)(const char*)>(dlsym(handle, "QorDllUnregisterServer"));
    result = fn ? fn(registry) : -1;
  } else {
    auto fn = reinterpret_cast<int32_t (*)(const char*, const char*)>(dlsym(handle, "QorDllRegisterServer"));
    result = fn ? fn(registry, library) : -1;
  }
  std::free(library);
  if (result != 0) std::fprintf(stderr, "qorregsvr: entry point failed with %d\n", result);
  return result == 0 ? 0 : 1;
}

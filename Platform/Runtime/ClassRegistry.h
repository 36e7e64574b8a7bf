// The class registry: which library serves which program identifier, and object
// creation by program identifier.
//
// The registry is a text file, one class a line ("progId<TAB>library<TAB>threading").
// It is named by QOR_REGISTRY_FILE, or lies at "../qor-registry.txt" from the folder
// of the runtime library (the build folder's registry). Libraries are loaded on
// first use and stay loaded for the life of the process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/Object.h"

namespace rt {

struct ClassEntry {
  std::string progId;
  std::string library;
  std::string threading;  // "Apartment" or "Free"
};

// The registry file in force.
std::string registryFilePath();

// Reads and edits a registry file. Writers lock the file, so that libraries built in
// parallel register into it safely.
std::vector<ClassEntry> readRegistry(const std::string& file);
void registerClasses(const std::string& file, const std::vector<ClassEntry>& entries);
void unregisterClasses(const std::string& file, const std::vector<std::string>& progIds);
std::optional<ClassEntry> findClass(const std::string& progId);

// Creates an object by program identifier, loading its library on first use.
// A program identifier that is not registered, a library that cannot be loaded or a
// library that does not serve the class raise 429.
Ref<Object> CreateObject(const std::string& progId);

// The application object of a global class: created on first use, once for each
// thread, and kept while the thread lives (clients call its members without
// creating an instance).
Ref<Object> GlobalObject(const std::string& progId);

[[noreturn]] void CreateObjectFailed(const std::string& progId);

template <class T>
Ref<T> CreateObjectAs(const std::string& progId) {
  Ref<Object> o = CreateObject(progId);
  Ref<T> t = queryInterface<T>(o);
  if (!t) CreateObjectFailed(progId);
  return t;
}

}  // namespace rt

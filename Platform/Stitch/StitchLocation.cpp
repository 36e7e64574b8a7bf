/*
 * Stores the program folder in a registry store and finds it again, falling back to the running
 * program's own folder only when the store holds no value.
 */
#include "Platform/Stitch/StitchLocation.h"

#include "Platform/Stitch/StitchProtocol.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace stitch {

void registerProgramFolder(const std::string& folder, sys::RegistryStore store) {
  // The size check keeps a lone "/" whole: "/opt/x//" becomes "/opt/x", while "/" stays "/".
  std::string value = folder;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  store.setString(kProductKey, kProgramFolderValue, value);
}

std::string programFolder(const sys::RegistryStore& store) {
  if (std::optional<std::string> registered = store.getString(kProductKey, kProgramFolderValue)) return *registered;
  const std::string own = runningProgramFolder();
  return sys::fileExists(sys::joinPath(own, kProgramName)) ? own : std::string();
}

std::string runningProgramFolder() { return sys::parentFolder(sys::runningProgramPath()); }

}  // namespace stitch

#include "Platform/Stitch/StitchLocation.h"

#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace stitch {

void registerProgramFolder(const std::string& folder, sys::RegistryStore store) {
  std::string value = folder;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  store.setString(kProductKey, kProgramFolderValue, value);
}

void registerRunningProgramFolderIfMissing(sys::RegistryStore store) {
  if (!store.getString(kProductKey, kProgramFolderValue)) registerProgramFolder(runningProgramFolder(), store);
}

std::string runningProgramFolder() { return sys::parentFolder(sys::runningProgramPath()); }

}  // namespace stitch

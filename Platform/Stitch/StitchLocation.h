// Where the back end finds stitch.exe: in the capture product's program folder,
// which the machine registry holds as the value ExePath of the product's key
// (the folder without a trailing separator). The real product writes it when it
// is installed; the demo and the tests register the build's program folder.
#pragma once

#include <string>

#include "Platform/System/Registry.h"

namespace stitch {

inline constexpr const char* kProductKey = "Software\\Vintrok Image Products\\Orvane Capture\\3.0";
inline constexpr const char* kProgramFolderValue = "ExePath";

// Registers `folder` as the program folder in `store` (the machine root by
// default); trailing separators are dropped.
void registerProgramFolder(const std::string& folder, sys::RegistryStore store = sys::RegistryStore::machine());

// A program of the pack that releases (the batch runner): when `store` names no
// program folder (no capture product installed here), the running program's
// folder, where the build puts stitch.exe, becomes it. An installed product's
// folder is left as it is.
void registerRunningProgramFolderIfMissing(sys::RegistryStore store = sys::RegistryStore::machine());

// The folder of the running program: the build puts stitch.exe beside every
// program it builds, so a demo or test registers this one.
std::string runningProgramFolder();

}  // namespace stitch

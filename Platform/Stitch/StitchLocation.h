// Where the back end finds stitch.exe: in the capture product's program folder,
// which the machine registry holds as the value ExePath of the product's key
// (the folder without a trailing separator). The real product writes it when it
// is installed (an install step; the demo and the tests register the build's
// program folder). Programs only read it: without an installed product they use
// their own folder, where the build puts stitch.exe, and write nothing.
#pragma once

#include <string>

#include "Platform/System/Registry.h"

namespace stitch {

inline constexpr const char* kProductKey = "Software\\Vintrok Image Products\\Orvane Capture\\3.0";
inline constexpr const char* kProgramFolderValue = "ExePath";

// Registers `folder` as the program folder in `store` (the machine root by
// default); trailing separators are dropped.
void registerProgramFolder(const std::string& folder, sys::RegistryStore store = sys::RegistryStore::machine());

// The program folder that holds stitch.exe, without a trailing separator: the one
// `store` names when it names one (an installed product's, kept even when the
// file is missing there); else the running program's folder when stitch.exe is
// beside it; else empty. Reads only.
std::string programFolder(const sys::RegistryStore& store = sys::RegistryStore::machine());

// The folder of the running program: the build puts stitch.exe beside every
// program it builds, so a demo or test registers this one.
std::string runningProgramFolder();

}  // namespace stitch

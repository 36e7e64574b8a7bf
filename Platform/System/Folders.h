// The pack's own folders: all of them lie in a private folder of the user (mode
// 0700), never under a predictable name in a shared, world-writable folder.
//
// Root: $QOR_TEST_ROOT/<program>-<process id> when the test harness sets
// QOR_TEST_ROOT (each test process gets its own), else $XDG_CACHE_HOME/qor
// (~/.cache/qor); a test process's root is removed when the process ends.
// Configuration: $QOR_TEST_ROOT/<program>-<process id>/config
// in tests, else $XDG_CONFIG_HOME/qor (~/.config/qor).
#pragma once

#include <string>

namespace sys {

// The private root; created on first use, made 0700 when it is ours and laxer,
// refused (75) when another user owns it or it is a link.
std::string privateRoot();

// The folder that stands for the original's system (Windows) folder: the
// private root. Its "temp" folder is tempFolder().
std::string systemFolder();

// The temporary folder: systemFolder() + "/temp", private, created on first use.
std::string tempFolder();

// The user's configuration folder (the main settings file, the user registry).
std::string configFolder();

// A new private folder with a name nobody can predict, inside tempFolder();
// the caller removes it.
std::string createWorkingFolder(const std::string& prefix);

// Makes `path` a private folder of this user: creates it (and the folders above)
// when missing; refuses a link or a folder of another user with 75.
void ensurePrivateFolder(const std::string& path);

}  // namespace sys

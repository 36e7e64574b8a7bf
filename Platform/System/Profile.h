// Profile (INI) files with the behaviour of the original profile functions.
//
// Files hold ANSI (Windows-1252) text; texts are converted at this edge. An
// empty file name means the main settings file; a name without a folder lies in
// the user's configuration folder, as the original looks in its system folder.
// Section and key names are found without regard to letter case; values are
// read with the blanks around them removed and one pair of matching quotes
// stripped. Writing edits the file in place, keeping comments and order.
//
// Safe form: a write whose section, key or value could add a line, a section or
// a key (a line break, a NUL, "]" in a section, "=" in a key) is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// The main settings file (the original's win.ini) in the configuration folder.
std::string mainSettingsFile();
// The file a profile call works on.
std::string profilePath(const std::string& file);

// The leading integer of the value (sign and digits; "12abc" gives 12, "abc" 0);
// `def` when the key is missing or its value is empty.
int32_t getProfileInt(const std::string& section, const std::string& key, int32_t def,
                      const std::string& file = {});

// The value, or `def` (without its trailing blanks) when the key is missing, cut
// to bufferSize - 1 characters as the original's buffer cuts it (empty for a
// buffer size below 1).
std::string getProfileString(const std::string& section, const std::string& key, const std::string& def,
                             int32_t bufferSize, const std::string& file = {});

// Writes key=value (creating the file and the section as needed; an existing
// key keeps its place). A null value deletes the key; a null key deletes the
// whole section. Returns false when refused or when the file cannot be written.
bool writeProfileString(const std::string& section, const std::optional<std::string>& key,
                        const std::optional<std::string>& value, const std::string& file = {});

// The value of a key in profile text already read (the bytes of a file from
// outside, read with a size bound), found as getProfileString finds it; none
// when the section, the key or its "=" is missing.
std::optional<std::string> profileValueIn(const std::string& bytes, const std::string& section, const std::string& key);

// The section names, and the key names of a section, in file order.
std::vector<std::string> profileSections(const std::string& file = {});
std::vector<std::string> profileKeys(const std::string& section, const std::string& file = {});

}  // namespace sys

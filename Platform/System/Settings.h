// The per-user settings store of the original runtime (application, section,
// key), kept in the user root of the registry store.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sys {

// The user-root key under which every application's settings lie.
inline constexpr const char* kSettingsKey = "Software\\Qor Program Settings";

// The stored text, or `def` when the key is missing. An empty application,
// section or key name raises 5.
std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& def = {});
// Stores the text (created as needed). Empty names raise 5.
void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);
// Deletes one key, a whole section (no key) or all of an application's settings
// (no section). Something missing to delete raises 5, as the original does.
void DeleteSetting(const std::string& app, const std::optional<std::string>& section = std::nullopt,
                   const std::optional<std::string>& key = std::nullopt);
// The keys and texts of a section, in the order first stored (empty when none).
std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app, const std::string& section);

}  // namespace sys

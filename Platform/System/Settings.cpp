/*
 * Maps an application, section and key onto the user root of the registry store: the first two
 * form the key path, the third names a value there. Each call checks its names before touching the
 * store, and opens that store anew, so nothing is cached here between calls.
 */
#include "Platform/System/Settings.h"

#include "Platform/Runtime/Error.h"
#include "Platform/System/Registry.h"

namespace sys {

namespace {
void requireNames(std::initializer_list<const std::string*> names) {
  for (const std::string* n : names)
    if (n->empty()) rt::raise(rt::err::InvalidCall);
}

// An empty section gives the application's own key: "App" and "Main" end in \App\Main, "App" alone
// in \App.
std::string keyOf(const std::string& app, const std::string& section = {}) {
  std::string key = std::string(kSettingsKey) + "\\" + app;
  return section.empty() ? key : key + "\\" + section;
}
}  // namespace

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& def) {
  requireNames({&app, &section, &key});
  return RegistryStore::user().getString(keyOf(app, section), key).value_or(def);
}

void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
  requireNames({&app, &section, &key});
  RegistryStore::user().setString(keyOf(app, section), key, value);
}

void DeleteSetting(const std::string& app, const std::optional<std::string>& section,
                   const std::optional<std::string>& key) {
  requireNames({&app});
  RegistryStore store = RegistryStore::user();
  bool deleted;
  if (!section) {
    deleted = store.deleteKey(keyOf(app));
  } else {
    // Must precede keyOf, which would turn an empty section into the application's key and so
    // delete all its sections.
    requireNames({&*section});
    deleted = key ? store.deleteValue(keyOf(app, *section), *key) : store.deleteKey(keyOf(app, *section));
  }
  if (!deleted) rt::raise(rt::err::InvalidCall);
}

std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app, const std::string& section) {
  requireNames({&app, &section});
  RegistryStore store = RegistryStore::user();
  std::vector<std::pair<std::string, std::string>> all;
  // Names and texts come from separate reads, so a value deleted in between is listed with empty
  // text.
  for (const std::string& name : store.valueNames(keyOf(app, section)))
    all.emplace_back(name, store.getString(keyOf(app, section), name).value_or(""));
  return all;
}

}  // namespace sys

#include "Notifier/HubLists.h"

#include <algorithm>
#include <functional>

#include "Notifier/HubTree.h"
#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace notifier {
namespace {

// The entries of `folder` matching `pattern`, each turned into a list item by
// `item` (none: left out), joined with "|".
std::string joinListing(const std::string& folder, const std::string& pattern,
                        const std::function<std::optional<std::string>(const std::string&)>& item) {
  if (!sys::folderExists(folder)) return {};
  std::string list;
  bool first = true;
  for (const sys::DirEntry& entry : sys::listFolder(folder, pattern)) {
    std::optional<std::string> name = item(entry.name);
    if (!name) continue;
    if (!first) list += '|';
    list += *name;
    first = false;
  }
  return list;
}

std::optional<std::string> asListed(const std::string& name) { return name; }

std::optional<std::string> withoutExtension(const std::string& name) {
  const size_t point = name.rfind('.');
  return point == std::string::npos ? name : name.substr(0, point);
}

}  // namespace

bool endsWithNoCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  // Plain ASCII, as nearly every name is, compared without converting it: the
  // workflow watch asks this of every entry of WORKFLOWS at each turn. No other
  // letter lcase knows becomes an ASCII letter, so the answer is the same.
  if (std::all_of(tail.begin(), tail.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
      std::all_of(ending.begin(), ending.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::equal(tail.begin(), tail.end(), ending.begin(),
                      [](char a, char b) { return rt::asciiLower(a) == rt::asciiLower(b); });
  }
  return rt::lcase(tail) == rt::lcase(ending);
}

std::optional<std::string> workflowOfStateTable(std::string_view fileName) {
  if (fileName.size() <= kStateTableEnding.size() || !endsWithNoCase(fileName, kStateTableEnding)) return std::nullopt;
  return std::string(fileName.substr(0, fileName.size() - kStateTableEnding.size()));
}

std::string listWorkflows(const std::string& hub) {
  return joinListing(hub::workflowsFolder(hub), "*.DBF",
                     [](const std::string& name) { return workflowOfStateTable(name); });
}

std::string listFontSets(const std::string& hub) { return joinListing(hub::configsFolder(hub), "*.CFS", asListed); }

std::string listActiveStations(const std::string& hub) {
  return joinListing(hub::configsFolder(hub), "*.ID", withoutExtension);
}

std::string listDictionaries(const std::string& hub) {
  return joinListing(hub::dictionariesFolder(hub), "*.SPL", asListed);
}

std::string listZoneFiles(const std::string& hub) { return joinListing(hub::configsFolder(hub), "*.CZF", asListed); }

}  // namespace notifier

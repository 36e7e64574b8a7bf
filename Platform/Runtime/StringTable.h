// A component's user-visible texts, looked up by numeric id as the original's
// resource string tables are.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace rt {

// The runtime's error for a resource id that is not in the table.
inline constexpr int32_t ResourceNotFound = 326;

class StringTable {
 public:
  StringTable(std::initializer_list<std::pair<const int32_t, std::string>> entries) : texts_(entries) {}

  // The text of an id; raises 326 when the table has none.
  const std::string& load(int32_t id) const;
  std::optional<std::string> find(int32_t id) const;

 private:
  std::map<int32_t, std::string> texts_;
};

}  // namespace rt

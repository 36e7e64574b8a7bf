#include "Platform/Runtime/StringTable.h"

#include "Platform/Runtime/Error.h"

namespace rt {

const std::string& StringTable::load(int32_t id) const {
  auto it = texts_.find(id);
  if (it == texts_.end())
    raise(ResourceNotFound, {}, "Resource with identifier '" + std::to_string(id) + "' not found");
  return it->second;
}

std::optional<std::string> StringTable::find(int32_t id) const {
  auto it = texts_.find(id);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

}  // namespace rt

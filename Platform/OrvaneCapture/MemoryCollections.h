// Inside the in-memory release interface: the collections that the setup and
// release data objects build, and the one rule by which a key finds an item.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/OrvaneCapture/ReleaseCustomProperties.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/OrvaneCapture/ReleaseFields.h"
#include "Platform/OrvaneCapture/ReleaseLinks.h"
#include "Platform/Runtime/Convert.h"

namespace orvane::memory {

// A key as text for an error description.
std::string keyText(const rt::Variant& key);

// The items of one collection in stored order, found by key: a number is a
// 1-based position; any other value is compared as text with each item's key, in
// exact letter case. Storing an item under a key already held replaces that item
// in its place.
template <class Item>
class KeyedItems {
 public:
  using KeyOf = std::string (Item::*)();
  KeyedItems(const char* collection, KeyOf keyOf) : collection_(collection), keyOf_(keyOf) {}

  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  // Absent: ORV_E_ITEM_NOT_FOUND.
  const rt::Ref<Item>& item(const rt::Variant& key) const { return items_[positionOf(key)]; }
  void put(rt::Ref<Item> item) {
    if (auto at = find(rt::Variant(((*item).*keyOf_)()))) {
      items_[*at] = std::move(item);
    } else {
      items_.push_back(std::move(item));
    }
  }
  void remove(const rt::Variant& key) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(positionOf(key))); }
  void clear() { items_.clear(); }
  std::vector<rt::Variant> enumerate() const { return {items_.begin(), items_.end()}; }

 private:
  std::optional<size_t> find(const rt::Variant& key) const {
    const rt::Variant& k = key.deref();
    switch (k.type()) {
      case rt::VarType::Integer:
      case rt::VarType::Long:
      case rt::VarType::Single:
      case rt::VarType::Double:
      case rt::VarType::Currency:
      case rt::VarType::Byte: {
        int32_t n = rt::CLng(k);
        if (n < 1 || static_cast<size_t>(n) > items_.size()) return std::nullopt;
        return static_cast<size_t>(n - 1);
      }
      default:
        break;
    }
    std::string text = rt::CStr(k);
    for (size_t i = 0; i < items_.size(); ++i) {
      if (((*items_[i]).*keyOf_)() == text) return i;
    }
    return std::nullopt;
  }
  size_t positionOf(const rt::Variant& key) const {
    if (auto at = find(key)) return *at;
    raiseItemNotFound(collection_, keyText(key));
  }

  const char* collection_;
  KeyOf keyOf_;
  std::vector<rt::Ref<Item>> items_;
};

rt::Ref<ReleaseLinks> newLinks();
rt::Ref<ReleaseCustomProperties> newCustomProperties();

// Read-only lists, built from the facts at the time of the call.
rt::Ref<ReleaseIndexFields> newIndexFields(const std::vector<std::string>& names);
rt::Ref<ReleaseBatchFields> newBatchFields(const std::vector<std::string>& names);
rt::Ref<ReleaseImageTypes> newImageTypes(const std::vector<std::pair<std::string, int32_t>>& types);
rt::Ref<ReleaseValues> newValues(const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace orvane::memory

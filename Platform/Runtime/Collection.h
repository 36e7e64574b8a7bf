// The runtime's collection of variants (1-based, optional text keys matched
// without regard to case), and the enumeration protocol of For Each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace rt {

// The runtime's errors for a key already in use and an absent key.
inline constexpr int32_t DuplicateKey = 457;  // "This key is already associated with an element of this collection"

// Anything a client can walk with For Each: the items in enumeration order.
class Enumerable : public virtual Object {
 public:
  virtual std::vector<Variant> enumerate() = 0;
};

// Walks an object with For Each: an Enumerable directly, otherwise through its
// "_NewEnum" member (which must yield an Enumerable). Raises 438 when it has none.
std::vector<Variant> forEachItems(Object* obj);

class Collection : public Enumerable {
 public:
  // Adds an item; before/after (a 1-based index or a key) place it. A key already
  // present raises 457; an invalid before/after raises 5.
  void Add(const Variant& item, const std::optional<std::string>& key = std::nullopt,
           const Variant& before = Variant::missing(), const Variant& after = Variant::missing());
  // An item by 1-based index (9 when out of range) or by key (5 when absent).
  Variant Item(const Variant& index) const;
  void Remove(const Variant& index);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

  std::vector<Variant> enumerate() override;
  std::string typeName() const override { return "Collection"; }
  int32_t idOfName(const std::string& name) override;
  Variant invoke(int32_t dispid, InvokeKind kind, std::vector<Variant>& args) override;

 private:
  size_t position(const Variant& index) const;  // 0-based; raises as Item does

  struct Entry {
    Variant value;
    std::optional<std::string> key;
  };
  std::vector<Entry> items_;
};

}  // namespace rt

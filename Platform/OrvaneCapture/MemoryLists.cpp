// The read-only lists of the in-memory release interface: index fields, batch
// fields, image types and a document's values.
#include "Platform/OrvaneCapture/MemoryCollections.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace orvane::memory {

// Called while an item-not-found error is being put together, so a failed conversion is caught
// here and does not take that error's place.
std::string keyText(const rt::Variant& key) {
  try {
    return rt::CStr(key);
  } catch (const rt::Error&) {
    return "?";  // a key without text (Null, an object without value) still gets a message
  }
}

namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

// An index field or batch field: a name.
template <class Itf>
class NamedField : public Itf {
 public:
  // The type name is kept as a pointer, not copied, so it must outlive the object; the builders
  // below pass string literals.
  NamedField(const char* type, std::string name) : type_(type), name_(std::move(name)) {}
  std::string typeName() const override { return type_; }
  std::string get_Name() override { return name_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // The class is a template, so index fields and batch fields each get a map of their own, built
  // on first use.
  static const rt::DispatchMap<NamedField>& members() {
    static const rt::DispatchMap<NamedField> map = [] {
      rt::DispatchMap<NamedField> m;
      // As the default member, the name is what late-bound code gets when it uses the field itself
      // as a value. There is no setter, which keeps the list's keys fixed.
      m.property("Name", rt::DISPID_VALUE, [](NamedField& o, V&) { return Variant(o.name_); });
      return m;
    }();
    return map;
  }
  const char* type_;
  std::string name_;
};

// A description with its format number. Neither can change after construction, by typed or by
// late-bound call.
class MemoryImageType : public ReleaseImageType {
 public:
  MemoryImageType(std::string description, int32_t type) : description_(std::move(description)), type_(type) {}
  std::string typeName() const override { return "ReleaseImageType"; }
  std::string get_Description() override { return description_; }
  int32_t get_Type() override { return type_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<MemoryImageType>& members() {
    static const rt::DispatchMap<MemoryImageType> map = [] {
      rt::DispatchMap<MemoryImageType> m;
      // Neither property is the default member here, so late-bound code has to name the one it
      // wants.
      m.property("Description", 1, [](MemoryImageType& o, V&) { return Variant(o.description_); });
      m.property("Type", 2, [](MemoryImageType& o, V&) { return Variant(o.type_); });
      return m;
    }();
    return map;
  }
  std::string description_;
  int32_t type_;
};

// A copy of one name and value taken when the list was built; a value changed later in the release
// data does not reach it.
class MemoryValue : public ReleaseValue {
 public:
  MemoryValue(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
  std::string typeName() const override { return "ReleaseValue"; }
  std::string get_Name() override { return name_; }
  std::string get_Value() override { return value_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<MemoryValue>& members() {
    static const rt::DispatchMap<MemoryValue> map = [] {
      rt::DispatchMap<MemoryValue> m;
      // The default member is the value, not the name, unlike the fields above.
      m.property("Value", rt::DISPID_VALUE, [](MemoryValue& o, V&) { return Variant(o.value_); });
      m.property("Name", 1, [](MemoryValue& o, V&) { return Variant(o.name_); });
      return m;
    }();
    return map;
  }
  std::string name_;
  std::string value_;
};

// A list that answers Count, Item and enumeration.
template <class ItemItf>
class ReadOnlyList : public ReleaseList<ItemItf> {
 public:
  // One text serves both as the type name and as the collection's name in errors, and it too must
  // outlive the list.
  ReadOnlyList(const char* type, typename KeyedItems<ItemItf>::KeyOf keyOf) : type_(type), items_(type, keyOf) {}
  // For the builders in this file: it belongs to neither the list interface nor the late-bound
  // members, so the list is read-only once returned. It stores by key, so the names A, B, A give
  // two items, with the last A in first place.
  void append(rt::Ref<ItemItf> item) { items_.put(std::move(item)); }

  std::string typeName() const override { return type_; }
  int32_t Count() override { return items_.count(); }
  // Raises when the key finds nothing; an empty list therefore raises for every position.
  rt::Ref<ItemItf> Item(const Variant& key) override { return items_.item(key); }
  std::vector<Variant> enumerate() override { return items_.enumerate(); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<ReadOnlyList>& members() {
    static const rt::DispatchMap<ReadOnlyList> map = [] {
      rt::DispatchMap<ReadOnlyList> m;
      // The key goes through unconverted, because a number and a text are looked up differently.
      m.method("Item", rt::DISPID_VALUE, [](ReadOnlyList& o, V& a) { return Variant(o.Item(arg(a, 0))); });
      m.property("Count", 1, [](ReadOnlyList& o, V&) { return Variant(o.Count()); });
      return m;
    }();
    return map;
  }
  const char* type_;
  KeyedItems<ItemItf> items_;
};

// Shared by both kinds of field, which differ in interface and type name alone. The order of the
// names becomes the order of positions.
template <class ItemItf>
rt::Ref<ReleaseList<ItemItf>> namedFields(const char* listType, const char* itemType,
                                          const std::vector<std::string>& names) {
  // Held as the concrete class while it is filled, since append is out of reach through the
  // interface returned.
  auto list = rt::make<ReadOnlyList<ItemItf>>(listType, &ItemItf::get_Name);
  for (const std::string& n : names) list->append(rt::make<NamedField<ItemItf>>(itemType, n));
  return list;
}

}  // namespace

rt::Ref<ReleaseIndexFields> newIndexFields(const std::vector<std::string>& names) {
  return namedFields<ReleaseIndexField>("ReleaseIndexFields", "ReleaseIndexField", names);
}

rt::Ref<ReleaseBatchFields> newBatchFields(const std::vector<std::string>& names) {
  return namedFields<ReleaseBatchField>("ReleaseBatchFields", "ReleaseBatchField", names);
}

// The description is the key and the type number is not: Item(6) asks for the sixth entry, not for
// the type numbered 6. Two types with the same description leave the later one.
rt::Ref<ReleaseImageTypes> newImageTypes(const std::vector<std::pair<std::string, int32_t>>& types) {
  auto list = rt::make<ReadOnlyList<ReleaseImageType>>("ReleaseImageTypes",
                                                                         &ReleaseImageType::get_Description);
  for (const auto& [description, type] : types) list->append(rt::make<MemoryImageType>(description, type));
  return list;
}

// Copies the pairs as they stand at the call, so the caller may go on changing its own vector.
rt::Ref<ReleaseValues> newValues(const std::vector<std::pair<std::string, std::string>>& values) {
  auto list = rt::make<ReadOnlyList<ReleaseValue>>("ReleaseValues", &ReleaseValue::get_Name);
  for (const auto& [name, value] : values) list->append(rt::make<MemoryValue>(name, value));
  return list;
}

}  // namespace orvane::memory

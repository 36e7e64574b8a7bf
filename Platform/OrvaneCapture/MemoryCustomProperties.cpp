// The custom properties of an in-memory release setup or release data.
#include "Platform/OrvaneCapture/MemoryCollections.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane::memory {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

// One name and value pair. The collection hands out references to the object it holds, so a value
// set through such a reference is the value the collection then shows.
class MemoryCustomProperty : public ReleaseCustomProperty {
 public:
  MemoryCustomProperty(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}

  std::string typeName() const override { return "ReleaseCustomProperty"; }
  std::string get_Name() override { return name_; }
  std::string get_Value() override { return value_; }
  void put_Value(const std::string& value) override { value_ = value; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // Built once, on the first late-bound call, and shared by every instance; the handlers therefore
  // take the object as a parameter and must capture nothing.
  static const rt::DispatchMap<MemoryCustomProperty>& members() {
    static const rt::DispatchMap<MemoryCustomProperty> map = [] {
      rt::DispatchMap<MemoryCustomProperty> m;
      // Value is the default member, so late-bound code can read or set it without naming it. The
      // new value is converted to text first; if that raises, the old one stays.
      m.property(
          "Value", rt::DISPID_VALUE, [](MemoryCustomProperty& o, V&) { return Variant(o.value_); },
          [](MemoryCustomProperty& o, V&, const Variant& v) { o.value_ = rt::CStr(v); });
      // Has no setter: the collection reads the name afresh at each lookup, so a changed name
      // would change the key of an item already stored.
      m.property("Name", 1, [](MemoryCustomProperty& o, V&) { return Variant(o.name_); });
      return m;
    }();
    return map;
  }

  std::string name_;
  std::string value_;
};

class MemoryCustomProperties : public ReleaseCustomProperties {
 public:
  std::string typeName() const override { return "ReleaseCustomProperties"; }

  int32_t Count() override { return items_.count(); }
  // The type of the key decides: the number 2 means the second property, the text "2" the property
  // of that name.
  rt::Ref<ReleaseCustomProperty> Item(const Variant& key) override { return items_.item(key); }
  // Adding A, B and A again leaves two properties, the new A in first place. A reference to the
  // earlier A still works, but what is set through it no longer reaches the collection.
  rt::Ref<ReleaseCustomProperty> Add(const std::string& name, const std::string& value) override {
    rt::Ref<ReleaseCustomProperty> item = rt::make<MemoryCustomProperty>(name, value);
    items_.put(item);
    return item;
  }
  // Later items move down one position, so a loop that removes by number should run from the last
  // to the first. A key that finds nothing raises.
  void Remove(const Variant& key) override { items_.remove(key); }
  void RemoveAll() override { items_.clear(); }
  // The list of references is a copy, so adding or removing during an enumeration does not disturb
  // it; the properties themselves are shared.
  std::vector<Variant> enumerate() override { return items_.enumerate(); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<MemoryCustomProperties>& members() {
    static const rt::DispatchMap<MemoryCustomProperties> map = [] {
      rt::DispatchMap<MemoryCustomProperties> m;
      m.method("Item", rt::DISPID_VALUE, [](MemoryCustomProperties& o, V& a) { return Variant(o.Item(arg(a, 0))); });
      m.property("Count", 1, [](MemoryCustomProperties& o, V&) { return Variant(o.Count()); });
      m.method("Add", 2, [](MemoryCustomProperties& o, V& a) {
        return Variant(o.Add(rt::CStr(arg(a, 0)), rt::CStr(arg(a, 1))));
      });
      m.method("Remove", 3, [](MemoryCustomProperties& o, V& a) {
        // The key is passed on unconverted; turning it into text here would make a position look
        // like a name.
        o.Remove(arg(a, 0));
        return Variant();
      });
      m.method("RemoveAll", 4, [](MemoryCustomProperties& o, V&) {
        o.RemoveAll();
        return Variant();
      });
      return m;
    }();
    return map;
  }

  KeyedItems<ReleaseCustomProperty> items_{"ReleaseCustomProperties", &ReleaseCustomProperty::get_Name};
};

}  // namespace

rt::Ref<ReleaseCustomProperties> newCustomProperties() { return rt::make<MemoryCustomProperties>(); }

}  // namespace orvane::memory

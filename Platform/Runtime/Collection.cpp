#include "Platform/Runtime/Collection.h"

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace rt {

std::vector<Variant> forEachItems(Object* obj) {
  if (!obj) raise(err::ObjectNotSet);
  if (auto* e = dynamic_cast<Enumerable*>(obj)) return e->enumerate();
  std::vector<Variant> none;
  Variant en = obj->invoke(DISPID_NEWENUM, InvokeKind::PropertyGet, none);
  if (en.isObject()) {
    if (auto* e = dynamic_cast<Enumerable*>(en.asObject().get())) return e->enumerate();
  }
  raise(err::NoSuchMember);
}

size_t Collection::position(const Variant& index) const {
  const Variant& i = index.deref();
  if (i.type() == VarType::String) {
    for (size_t n = 0; n < items_.size(); ++n) {
      if (items_[n].key && equalsNoCase(*items_[n].key, i.asString())) return n;
    }
    raise(err::InvalidCall);
  }
  int32_t n = CLng(i);
  if (n < 1 || n > Count()) raise(err::SubscriptOutOfRange);
  return static_cast<size_t>(n - 1);
}

void Collection::Add(const Variant& item, const std::optional<std::string>& key, const Variant& before,
                     const Variant& after) {
  if (key) {
    for (const Entry& e : items_) {
      if (e.key && equalsNoCase(*e.key, *key)) raise(DuplicateKey, {}, "This key is already associated with an element of this collection");
    }
  }
  size_t at = items_.size();
  try {
    if (!before.isMissing()) at = position(before);
    else if (!after.isMissing()) at = position(after) + 1;
  } catch (const Error&) {
    raise(err::InvalidCall);
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{item.deref(), key});
}

Variant Collection::Item(const Variant& index) const { return items_[position(index)].value; }

void Collection::Remove(const Variant& index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position(index))); }

std::vector<Variant> Collection::enumerate() {
  std::vector<Variant> out;
  out.reserve(items_.size());
  for (const Entry& e : items_) out.push_back(e.value);
  return out;
}

namespace {
const DispatchMap<Collection>& collectionMembers() {
  static const DispatchMap<Collection> map = [] {
    DispatchMap<Collection> m;
    m.method("Item", DISPID_VALUE, [](Collection& c, std::vector<Variant>& a) { return c.Item(arg(a, 0)); });
    m.method("Add", 1, [](Collection& c, std::vector<Variant>& a) {
      const Variant& key = arg(a, 1);
      c.Add(arg(a, 0), key.isMissing() ? std::nullopt : std::optional<std::string>(CStr(key)), arg(a, 2), arg(a, 3));
      return Variant();
    });
    m.property("Count", 2, [](Collection& c, std::vector<Variant>&) { return Variant(c.Count()); });
    m.method("Remove", 3, [](Collection& c, std::vector<Variant>& a) {
      c.Remove(arg(a, 0));
      return Variant();
    });
    return m;
  }();
  return map;
}
}  // namespace

int32_t Collection::idOfName(const std::string& name) { return collectionMembers().idOfName(name); }

Variant Collection::invoke(int32_t dispid, InvokeKind kind, std::vector<Variant>& args) {
  return collectionMembers().invoke(*this, dispid, kind, args);
}

}  // namespace rt

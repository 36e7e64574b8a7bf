/*
 * Wraps a release object's custom properties in simpler calls that differ in how they treat
 * errors. Init must come first, since the other methods work on the collection it stores. Add and
 * Item swallow runtime errors, so a caller sees no failure from them, while Remove and RemoveAll
 * pass errors on under a source name of their own.
 */
#include "Common/QORLIB/clsQORCustomPropertyHelper.h"

#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/QorLib4ReleaseObjects.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

class clsQORCustomPropertyHelper : public _clsQORCustomPropertyHelper {
 public:
  std::string typeName() const override { return "clsQORCustomPropertyHelper"; }

  void Init(orvane::ReleaseCustomProperties* CustomPropertyDataObject) override {
    // Null is accepted here and shows only later: Remove and RemoveAll then raise 91, Item returns
    // an empty variant and Add has no effect.
    m_oCustomProperties = CustomPropertyDataObject;
  }

  void Add(const Variant& varName, const Variant& varValue) override {
    // Each step runs whatever became of the one before: a missing name is no
    // reason not to add, and Add reports nothing to its caller.
    try {
      // Removing first makes Add replace a value: with "A" holding "1", adding "A" with "2" drops
      // the old entry and then stores the new one.
      collection().Remove(Variant(rt::CStr(varName)));
    } catch (const rt::Error&) {
    }
    try {
      collection().Add(rt::CStr(varName), rt::CStr(varValue));
    } catch (const rt::Error&) {
    }
  }

  Variant Item(const Variant& varName) override {
    try {
      return Variant(collection().Item(varName)->get_Value());
    } catch (const rt::Error&) {
      // An empty variant stands for any failure, so a caller cannot tell an unknown name from a
      // missing collection.
      return Variant();
    }
  }

  void Remove(const Variant& varName) override {
    try {
      collection().Remove(varName);
    } catch (rt::Error& e) {
      // The error is caught by non-const reference, so the changed source is kept in the object
      // that the bare throw sends on; number and description stay as they were.
      e.setSource("clsCustomPropertyHelper.Remove");
      throw;
    }
  }

  void RemoveAll() override {
    try {
      collection().RemoveAll();
    } catch (rt::Error& e) {
      e.setSource("clsCustomPropertyHelper.RemoveAll");
      throw;
    }
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // The methods reach the collection through this check, inside their try blocks, so a missing
  // Init is handled like any other error of the method concerned.
  orvane::ReleaseCustomProperties& collection() {
    if (!m_oCustomProperties) rt::raise(rt::err::ObjectNotSet);
    return *m_oCustomProperties;
  }

  static const rt::DispatchMap<clsQORCustomPropertyHelper>& members() {
    using Self = clsQORCustomPropertyHelper;
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      namespace d = dispid_cph;
      m.method("Init", d::Init, [](Self& o, V& a) {
        o.Init(rt::objectAs<orvane::ReleaseCustomProperties>(arg(a, 0)));
        return Variant();
      });
      m.method("Add", d::Add, [](Self& o, V& a) {
        o.Add(arg(a, 0), arg(a, 1));
        return Variant();
      });
      m.method("Item", d::Item, [](Self& o, V& a) { return o.Item(arg(a, 0)); });
      m.method("Remove", d::Remove, [](Self& o, V& a) {
        o.Remove(arg(a, 0));
        return Variant();
      });
      m.method("RemoveAll", d::RemoveAll, [](Self& o, V&) {
        o.RemoveAll();
        return Variant();
      });
      return m;
    }();
    return map;
  }

  rt::Ref<orvane::ReleaseCustomProperties> m_oCustomProperties;
};

}  // namespace

rt::Ref<rt::Object> newQORCustomPropertyHelper() {
  return rt::Ref<rt::Object>(rt::make<clsQORCustomPropertyHelper>());
}

}  // namespace qorlib

/*
 * Exposes a caught or built error to late-bound callers as an object with five read-only
 * properties. makeErrObject copies the error into a new instance, and name lookups and invocations
 * both go through one member table, whose handlers read the fields of the instance they are
 * handed.
 */
#include "Platform/Runtime/ErrObject.h"

#include "Platform/Runtime/Dispatch.h"

namespace rt {
namespace {

class ErrObject : public Object {
 public:
  explicit ErrObject(Error error) : error_(std::move(error)) {}

  std::string typeName() const override { return "ErrObject"; }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, InvokeKind k, std::vector<Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  // The table is built on the first call and shared by all instances, which works because each
  // handler receives its object as an argument and captures nothing.
  static const DispatchMap<ErrObject>& members() {
    static const DispatchMap<ErrObject> map = [] {
      DispatchMap<ErrObject> m;
      m.property("Number", 0, [](ErrObject& e, auto&) { return Variant(e.error_.number()); });
      m.property("Source", 1, [](ErrObject& e, auto&) { return Variant(e.error_.source()); });
      m.property("Description", 2, [](ErrObject& e, auto&) { return Variant(e.error_.description()); });
      m.property("HelpFile", 3, [](ErrObject& e, auto&) { return Variant(e.error_.helpFile()); });
      m.property("HelpContext", 4, [](ErrObject& e, auto&) { return Variant(e.error_.helpContext()); });
      return m;
    }();
    return map;
  }

  Error error_;
};

}  // namespace

Ref<Object> makeErrObject(const Error& error) { return Ref<Object>(make<ErrObject>(error)); }

}  // namespace rt

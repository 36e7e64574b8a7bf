// A class library with one class, for the class registry's tests.
#include "Platform/Runtime/Module.h"

namespace {
class Greeter : public rt::Object {
 public:
  std::string typeName() const override { return "Greeter"; }
};
}  // namespace

QOR_MODULE_CLASSES({
    rt::moduleClass<Greeter>("QorTest.Greeter"),
    rt::moduleClass<Greeter>("QorTest.Solitary", "Free", false),
})

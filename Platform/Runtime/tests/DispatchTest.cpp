#include "Platform/Runtime/Dispatch.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

class Counter : public Object {
 public:
  int32_t value = 0;
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, InvokeKind k, std::vector<Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  static const DispatchMap<Counter>& members() {
    static const DispatchMap<Counter> map = [] {
      DispatchMap<Counter> m;
      m.property("Value", 0, [](Counter& c, auto&) { return Variant(c.value); },
                 [](Counter& c, auto&, const Variant& v) { c.value = v.asLong(); });
      m.property("Twice", 2, [](Counter& c, auto&) { return Variant(c.value * 2); });
      m.method("AddTo", 1, [](Counter& c, std::vector<Variant>& args) {
        c.value += arg(args, 0).asLong();
        if (args.size() > 1) args[1].assign(Variant(c.value));  // by-reference out value
        return Variant();
      });
      return m;
    }();
    return map;
  }
};

TEST(DispatchTest, MembersAreFoundByNameWithoutRegardToCase) {
  Ref<Counter> c = make<Counter>();
  setProperty(c.get(), "VALUE", Variant(int32_t{4}));
  EXPECT_EQ(getProperty(c.get(), "value").asLong(), 4);
  EXPECT_EQ(c->idOfName("addto"), 1);

  Variant out;
  callMethod(c.get(), "AddTo", {Variant(int32_t{3}), Variant::byRef(out)});
  EXPECT_EQ(out.asLong(), 7);
}

TEST(DispatchTest, MissingMembersAndReadOnlyPropertiesRaise438) {
  Ref<Counter> c = make<Counter>();
  auto numberOf = [](auto&& fn) {
    try {
      fn();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(numberOf([&] { getProperty(c.get(), "Nope"); }), err::NoSuchMember);
  EXPECT_EQ(numberOf([&] { setProperty(c.get(), "Twice", Variant(int32_t{1})); }), err::NoSuchMember);
  EXPECT_EQ(numberOf([&] { getProperty(nullptr, "Value"); }), err::ObjectNotSet);
}

TEST(DispatchTest, ReleaseOfTheLastReferenceEndsTheObject) {
  static int ended = 0;
  struct Probe : Object {
    ~Probe() override { ++ended; }
  };
  {
    Ref<Probe> a = make<Probe>();
    Ref<Probe> b = a;
    a.reset();
    EXPECT_EQ(ended, 0);
  }
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace rt

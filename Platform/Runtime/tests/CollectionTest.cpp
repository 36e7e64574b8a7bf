#include "Platform/Runtime/Collection.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace rt {
namespace {

int32_t numberOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST(CollectionTest, ItemsByIndexAndKeyInOrderOfPlacement) {
  Ref<Collection> c = make<Collection>();
  c->Add(Variant("b"), "KeyB");
  c->Add(Variant("a"), "KeyA", Variant(int32_t{1}));  // before the first
  c->Add(Variant("c"), std::nullopt, Variant::missing(), Variant("keyb"));  // after KeyB
  ASSERT_EQ(c->Count(), 3);
  EXPECT_EQ(c->Item(Variant(int32_t{1})).asString(), "a");
  EXPECT_EQ(c->Item(Variant("KEYB")).asString(), "b");
  std::vector<std::string> walked;
  for (const Variant& v : forEachItems(c.get())) walked.push_back(v.asString());
  EXPECT_EQ(walked, (std::vector<std::string>{"a", "b", "c"}));

  c->Remove(Variant("keya"));
  EXPECT_EQ(getProperty(c.get(), "Count").asLong(), 2);
  EXPECT_EQ(callMethod(c.get(), "Item", {Variant(int32_t{2})}).asString(), "c");
}

TEST(CollectionTest, RuntimeErrorsForBadKeysAndIndexes) {
  Ref<Collection> c = make<Collection>();
  c->Add(Variant(int32_t{1}), "k");
  EXPECT_EQ(numberOf([&] { c->Add(Variant(int32_t{2}), "K"); }), DuplicateKey);
  EXPECT_EQ(numberOf([&] { c->Item(Variant("absent")); }), err::InvalidCall);
  EXPECT_EQ(numberOf([&] { c->Item(Variant(int32_t{2})); }), err::SubscriptOutOfRange);
  EXPECT_EQ(numberOf([&] { c->Add(Variant(int32_t{3}), std::nullopt, Variant(int32_t{5})); }), err::InvalidCall);
  EXPECT_EQ(numberOf([&] { forEachItems(nullptr); }), err::ObjectNotSet);
}

}  // namespace
}  // namespace rt

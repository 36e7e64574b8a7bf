// The custom-property helper, created by program identifier, on the custom
// properties of a release setup.
#include "Common/QORLIB/clsQORCustomPropertyHelper.h"

#include <gtest/gtest.h>

#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

using namespace qorlib::testing;

// Checks adding, reading and removing custom properties through a helper that Init binds to the
// property collection of a release setup. The fixture binds it before each test, and names() reads
// the setup's own collection rather than the helper, so the tests see what really reached the
// setup. A separate test leaves Init out and shows which calls then stay silent and which raise.
class CustomPropertyHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { helper_->Init(setup_->CustomProperties().get()); }

  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const rt::Variant& v : setup_->CustomProperties()->enumerate()) {
      out.push_back(rt::queryInterface<orvane::ReleaseCustomProperty>(v.asObject())->get_Name());
    }
    return out;
  }

  rt::Ref<orvane::ReleaseSetupData> setup_ = newSetup();
  rt::Ref<_clsQORCustomPropertyHelper> helper_ =
      rt::CreateObjectAs<_clsQORCustomPropertyHelper>(kProgIdQORCustomPropertyHelper);
};

TEST_F(CustomPropertyHelperTest, AddReplacesAndPutsTheNameLast) {
  helper_->Add(rt::Variant("A"), rt::Variant("1"));
  helper_->Add(rt::Variant("B"), rt::Variant(int32_t{2}));
  // A is added a second time, so its old entry goes and the new one stands behind B. The values
  // read back as text: true as "True" and the number 2 as "2".
  helper_->Add(rt::Variant("A"), rt::Variant(true));
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(rt::CStr(helper_->Item(rt::Variant("A"))), "True");
  EXPECT_EQ(rt::CStr(helper_->Item(rt::Variant("B"))), "2");
}

TEST_F(CustomPropertyHelperTest, AbsentNamesGiveEmptyOnItemAndFailOnRemove) {
  EXPECT_TRUE(helper_->Item(rt::Variant("Missing")).isEmpty());
  rt::Error e = raisedBy([&] { helper_->Remove(rt::Variant("Missing")); });
  EXPECT_EQ(e.number(), orvane::ORV_E_ITEM_NOT_FOUND);
  // The source text has no QOR in it, unlike the class name, and is compared exactly.
  EXPECT_EQ(e.source(), "clsCustomPropertyHelper.Remove");

  helper_->Add(rt::Variant("A"), rt::Variant("1"));
  helper_->Remove(rt::Variant("A"));
  helper_->Add(rt::Variant("B"), rt::Variant("2"));
  // A was already removed, so B is the one entry left to clear.
  rt::callMethod(helper_.get(), "RemoveAll");
  EXPECT_TRUE(names().empty());
}

TEST(CustomPropertyHelperWithoutInit, AddAndItemStaySilentRemoveReports91) {
  auto helper = rt::CreateObjectAs<_clsQORCustomPropertyHelper>(kProgIdQORCustomPropertyHelper);
  EXPECT_NO_THROW(helper->Add(rt::Variant("A"), rt::Variant("1")));
  EXPECT_TRUE(helper->Item(rt::Variant("A")).isEmpty());
  // Unlike Add and Item, removal does not swallow the missing collection: the error comes out with
  // the helper's method as its source.
  rt::Error e = raisedBy([&] { helper->RemoveAll(); });
  EXPECT_EQ(e.number(), rt::err::ObjectNotSet);
  EXPECT_EQ(e.source(), "clsCustomPropertyHelper.RemoveAll");
}

}  // namespace
}  // namespace qorlib

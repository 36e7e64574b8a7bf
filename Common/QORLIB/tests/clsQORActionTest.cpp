// The default handler of release-setup action events, on a release setup of the
// capture product's interface; both created by program identifier.
#include "Common/QORLIB/clsQORAction.h"

#include <gtest/gtest.h>

#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Platform/Runtime/Dispatch.h"

namespace qorlib {
namespace {

using namespace qorlib::testing;
using orvane::VRK_REL_BATCHFIELD;
using orvane::VRK_REL_INDEXFIELD;
using orvane::VRK_REL_UNDEFINED_LINK;

// An upgrade object of a release script: records its calls and may hand back
// another object through its by-reference argument.
class Upgrader : public rt::Object {
 public:
  explicit Upgrader(rt::Variant replacement = {}) : replacement_(std::move(replacement)) {}
  int32_t idOfName(const std::string& name) override { return rt::memberKey(name) == "upgrade" ? 1 : rt::DISPID_UNKNOWN; }
  rt::Variant invoke(int32_t, rt::InvokeKind, std::vector<rt::Variant>& args) override {
    ++calls;
    received = args.at(0).deref();
    if (!replacement_.isEmpty()) args[0].assign(replacement_);
    return {};
  }
  int calls = 0;
  rt::Variant received;

 private:
  rt::Variant replacement_;
};

class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    addLinks(*setup_, {{"Vendor", VRK_REL_INDEXFIELD, "A"},
                       {"Vendor", VRK_REL_BATCHFIELD, "B"},
                       {"Vendor", VRK_REL_INDEXFIELD, "C"},
                       {"Amount", VRK_REL_INDEXFIELD, "D"},
                       {"Vendor", VRK_REL_INDEXFIELD, "E"}});
  }
  int32_t handle(int32_t id, const std::string& d1 = {}, const std::string& d2 = {}, rt::Object* extra = nullptr) {
    return handler_->QORActionEventDefaultHandler(id, setup_, d1, d2, extra);
  }

  rt::Ref<_clsQORAction> handler_ = rt::queryInterface<_clsQORAction>(rt::GlobalObject(kProgIdQORAction));
  rt::Ref<orvane::ReleaseSetupData> setup_ = newSetup();
};

TEST_F(ActionTest, RemovalKeepsTheOtherLinksInOrder) {
  EXPECT_EQ(handle(2, "Vendor"), 3);
  EXPECT_EQ(linkRows(*setup_), (std::vector<LinkRow>{{"Vendor", VRK_REL_BATCHFIELD, "B"}, {"Amount", VRK_REL_INDEXFIELD, "D"}}));
  EXPECT_EQ(handle(5, "Vendor"), 1);
  EXPECT_EQ(linkRows(*setup_), (std::vector<LinkRow>{{"Amount", VRK_REL_INDEXFIELD, "D"}}));
}

TEST_F(ActionTest, RemovalWithoutAMatchLeavesTheLinksUntouched) {
  auto first = setup_->Links()->Item(rt::Variant("A"));
  EXPECT_EQ(handle(2, "Missing"), 0);
  EXPECT_EQ(setup_->Links()->Count(), 5);
  EXPECT_EQ(setup_->Links()->Item(rt::Variant("A")).get(), first.get());  // not removed and added back
}

TEST_F(ActionTest, RenameChangesOnlyLinksOfTheFieldsKind) {
  EXPECT_EQ(handle(4, "Vendor", "Supplier"), 3);
  EXPECT_EQ(setup_->Links()->Item(rt::Variant("B"))->get_Source(), "Vendor");
  EXPECT_EQ(setup_->Links()->Item(rt::Variant("E"))->get_Source(), "Supplier");
  EXPECT_EQ(handle(7, "Vendor", "Supplier"), 1);
  EXPECT_EQ(setup_->Links()->Item(rt::Variant("B"))->get_Source(), "Supplier");
}

TEST_F(ActionTest, AddedFieldGetsAnUndefinedLinkAndQuietIdsDoNothing) {
  EXPECT_EQ(handle(3, "Date"), 0);
  EXPECT_EQ(linkRows(*setup_).back(), (LinkRow{"Date", VRK_REL_UNDEFINED_LINK, "Date"}));
  EXPECT_EQ(handle(6, "Batch"), 0);  // an added batch field likewise
  EXPECT_EQ(linkRows(*setup_).back(), (LinkRow{"Batch", VRK_REL_UNDEFINED_LINK, "Batch"}));
  for (int32_t id : {0, 1, 8, 9}) EXPECT_EQ(handle(id, "Vendor"), 0) << id;
  EXPECT_EQ(setup_->Links()->Count(), 7);
}

TEST_F(ActionTest, UndefinedAndUnknownIdsRaiseMinusOne) {
  struct Case {
    int32_t id;
    const char* source;
  } cases[] = {{-1, "clsQORAction.OnUndefinedAction()"},
               {-2, "clsQORAction.QORActionEventDefaultHandler()"},
               {11, "clsQORAction.QORActionEventDefaultHandler()"}};
  for (const auto& c : cases) {
    rt::Error e = raisedBy([&] { handle(c.id); });
    EXPECT_EQ(e.number(), -1) << c.id;
    EXPECT_EQ(e.source(), c.source);
  }
}

TEST_F(ActionTest, UpgradeChecksProgIdAnyCaseAndVersionExactly) {
  auto upgrader = rt::make<Upgrader>();
  EXPECT_EQ(handle(10, "ORVREL.EXE", "2.x", upgrader.get()), 0);
  EXPECT_EQ(upgrader->calls, 1);
  EXPECT_EQ(upgrader->received.asObject().get(), static_cast<rt::Object*>(setup_.get()));

  rt::Error version = raisedBy([&] { handle(10, "OrvRel.exe", "2.X", upgrader.get()); });
  EXPECT_EQ(version.number(), static_cast<int32_t>(0x80040008u));
  EXPECT_EQ(version.source(), "clsQORAction.OnUpgrade()");
  EXPECT_EQ(version.description().rfind("The version number of the script", 0), 0u);
  rt::Error progId = raisedBy([&] { handle(10, "Other.exe", "2.x", upgrader.get()); });
  EXPECT_EQ(progId.number(), static_cast<int32_t>(0x80040007u));
  EXPECT_EQ(progId.description().rfind("The ProgID of the script", 0), 0u);
  EXPECT_EQ(upgrader->calls, 1);
}

TEST_F(ActionTest, UpgradeHandsBackTheSetupTheUpgradeLeaves) {
  auto replacement = newSetup();
  auto upgrader = rt::make<Upgrader>(rt::Variant(replacement));
  rt::Variant setupArg{rt::Ref<rt::Object>(setup_)};
  rt::callMethod(handler_.get(), "QORActionEventDefaultHandler",
                 {rt::Variant(int32_t{10}), rt::Variant::byRef(setupArg), rt::Variant("OrvRel.exe"),
                  rt::Variant("2.x"), rt::Variant(rt::Ref<rt::Object>(upgrader))});
  EXPECT_EQ(setupArg.asObject().get(), static_cast<rt::Object*>(replacement.get()));

  auto wrongKind = rt::make<Upgrader>(rt::Variant(rt::make<rt::Collection>()));
  EXPECT_EQ(raisedBy([&] { handle(10, "OrvRel.exe", "2.x", wrongKind.get()); }).number(), rt::err::TypeMismatch);
}

}  // namespace
}  // namespace qorlib

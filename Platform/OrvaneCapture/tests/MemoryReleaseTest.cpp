// The in-memory release interface: the shared contract, run on objects created by
// program identifier through the class registry, and what only this
// implementation does (its fill-in members, Open without a database).
#include "Platform/OrvaneCapture/MemoryRelease.h"

#include <gtest/gtest.h>

#include "Platform/OrvaneCapture/tests/MemoryReleaseDataOf.h"
#include "Platform/OrvaneCapture/tests/ReleaseContract.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace orvane::contract {
namespace {

// Supplies the three factory functions the shared contract calls, then adds two tests of its own.
// Each new object is created by program identifier, and its facts are filled in through a second
// interface queried from the same object, since the contract only sees the general release
// interfaces. Reopening is answered by a committed copy, which stands in for a second object
// opened on the same stored setup.
struct MemoryFactory {
  static rt::Ref<ReleaseSetupData> newSetup(const SetupDefinition& def) {
    auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
    auto fill = rt::queryInterface<MemoryReleaseSetup>(setup);
    fill->put_DocClassName(def.docClassName);
    fill->put_BatchDefName(def.batchDefName);
    fill->put_BatchDefDescription(def.batchDefDescription);
    for (const auto& n : def.indexFields) fill->AddIndexField(n);
    for (const auto& n : def.batchFields) fill->AddBatchField(n);
    for (const auto& n : def.captureValueNames) fill->AddCaptureValueName(n);
    for (const auto& [description, type] : def.imageTypes) fill->AddImageType(description, type);
    return setup;
  }
  static rt::Ref<ReleaseSetupData> reopen(const rt::Ref<ReleaseSetupData>& setup) {
    return rt::queryInterface<MemoryReleaseSetup>(setup)->CommittedCopy();
  }
  static rt::Ref<ReleaseData> newReleaseData(const DocumentDefinition& def) {
    return memoryReleaseDataOf(def);
  }
};

// The prefix Memory becomes part of the test names, which tells these runs apart from those of
// another implementation.
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, ReleaseContract, ::testing::Types<MemoryFactory>);

// The facts go in by member name and come out through the typed interface, so both routes must
// reach the same object.
TEST(MemoryRelease, FactsCanBeFilledInByNameAndOpenReportsNoDatabase) {
  auto setup = rt::CreateObject(kProgIdReleaseSetupData);
  rt::callMethod(setup.get(), "AddIndexField", {rt::Variant("Vendor")});
  rt::setProperty(setup.get(), "DocClassName", rt::Variant("Invoices"));
  auto typed = rt::queryInterface<ReleaseSetupData>(setup);
  EXPECT_EQ(typed->IndexFields()->Count(), 1);
  EXPECT_EQ(typed->get_DocClassName(), "Invoices");
  // Open reports the absence of a database through its return value; it does not raise an error
  // here.
  EXPECT_EQ(typed->Open({}, {}, {}, {}), ORV_OPEN_NO_DATABASE);
}

// The copy must hold "1", the value at the commit, although A was set to "2" before the copy was
// taken.
TEST(MemoryRelease, CommittedCopyKeepsTheLastCommitWhileEditingGoesOn) {
  auto setup = newMemoryReleaseSetupData();
  setup->CustomProperties()->Add("A", "1");
  setup->Commit();
  setup->CustomProperties()->Add("A", "2");
  auto copy = rt::queryInterface<MemoryReleaseSetup>(setup)->CommittedCopy();
  EXPECT_EQ(copy->CustomProperties()->Item(rt::Variant("A"))->get_Value(), "1");
  copy->CustomProperties()->Add("B", "3");  // the copy is a setup of its own
  // The count stays 1: the second Add of A replaced the value, and B went only to the copy.
  EXPECT_EQ(setup->CustomProperties()->Count(), 1);
}

}  // namespace
}  // namespace orvane::contract

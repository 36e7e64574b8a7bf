// The release setup data on the capture database: the shared contract, with
// reopen meaning a new object opened on the committed release setup, and what
// only the database adds (Open's statuses, Commit inside a caller's transaction).
#include "Platform/OrvaneCapture/DbReleaseSetupData.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/OrvaneCapture/tests/MemoryReleaseDataOf.h"
#include "Platform/OrvaneCapture/tests/ReleaseContract.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace orvane::contract {
namespace {

using testing::itemAs;

// The database the current test's setup lives in, and what opens it.
struct OpenedDatabase {
  // Members are destroyed in reverse order, so the definitions and admin are released before files
  // deletes the working folder.
  testing::CaptureDbFiles files;
  rt::Ref<AdminDatabase> admin;
  rt::Ref<BatchDef> batchDef;
  rt::Ref<DocDef> docDef;
};
// Shared because the factory's functions are static: newSetup fills it, and openSetup dereferences
// it, so newSetup has to run first.
std::unique_ptr<OpenedDatabase> current;

// Looks the release setup up anew on each call. Before the first Commit the reference is null, and
// Open is still expected to return 0, giving a setup that reports itself as new; after a Commit
// the stored one is opened.
rt::Ref<ReleaseSetupData> openSetup() {
  auto setup = rt::CreateObjectAs<ReleaseSetupData>(kProgIdReleaseSetupData);
  rt::Variant releaseSetup(current->batchDef->ReleaseSetupOf(current->docDef));
  EXPECT_EQ(setup->Open(rt::Variant(current->admin), rt::Variant(current->batchDef), rt::Variant(current->docDef),
                        releaseSetup),
            0);
  return setup;
}

struct DatabaseFactory {
  static rt::Ref<ReleaseSetupData> newSetup(const SetupDefinition& def) {
    current = std::make_unique<OpenedDatabase>();
    {
      // The block ends the seed's life before the login below opens the same file.
      CaptureDbSeed seed(current->files.path);
      seed.addUser(testing::kUser, testing::kPassword);
      SeedBatchClass batchClass{def.batchDefName, def.batchDefDescription,
                                {{def.docClassName, {"Form"}, def.indexFields}}, def.batchFields};
      seed.addBatchClass(batchClass);
      for (const auto& n : def.captureValueNames) seed.addCaptureValue(n);
      for (const auto& [description, type] : def.imageTypes) seed.addImageType(description, type);
    }
    // The login is a temporary released at the end of this statement; only the admin database is
    // kept.
    current->admin = testing::loggedIn(current->files.path)->OpenAdminDatabase();
    current->batchDef = itemAs<BatchDef>(current->admin->BatchDefs(), rt::Variant(def.batchDefName));
    current->docDef = itemAs<DocDef>(current->batchDef->DocDefs(), rt::Variant(def.docClassName));
    return openSetup();
  }
  // The argument is ignored, so values put on it but not committed do not reach the new object.
  static rt::Ref<ReleaseSetupData> reopen(const rt::Ref<ReleaseSetupData>&) { return openSetup(); }
  static rt::Ref<ReleaseData> newReleaseData(const DocumentDefinition& def) {
    return memoryReleaseDataOf(def);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Database, ReleaseContract, ::testing::Types<DatabaseFactory>);

class DbReleaseSetupDataTest : public ::testing::Test {
 protected:
  // The returned setup is dropped; the tests need only the database left in current.
  void SetUp() override { DatabaseFactory::newSetup(SetupDefinition{}); }
  void TearDown() override { current.reset(); }
};

TEST_F(DbReleaseSetupDataTest, OpenReportsWhatItCannotOpen) {
  auto setup = newDbReleaseSetupData();
  rt::Variant admin(current->admin), batch(current->batchDef), doc(current->docDef);
  EXPECT_EQ(setup->Open({}, batch, doc, {}), ORV_OPEN_NO_DATABASE);
  // A string where the batch class object belongs gives the same status as a missing database.
  EXPECT_EQ(setup->Open(admin, rt::Variant("Accounts"), doc, {}), ORV_OPEN_NO_DATABASE);

  // A document class of another batch class, and a release setup of another document class.
  CaptureDbSeed(current->files.path).addBatchClass({"Other", "", {{"Memos", {"Memo"}, {}}, {"Notes", {"Note"}, {}}}, {}});
  // Other was seeded after admin was opened, so this lookup needs BatchDefs() to show later
  // additions.
  auto other = itemAs<BatchDef>(current->admin->BatchDefs(), rt::Variant("Other"));
  auto memos = itemAs<DocDef>(other->DocDefs(), rt::Variant("Memos"));
  auto notes = itemAs<DocDef>(other->DocDefs(), rt::Variant("Notes"));
  EXPECT_EQ(setup->Open(admin, batch, rt::Variant(memos), {}), ORV_OPEN_NOT_FOUND);
  auto notesSetup = other->AddReleaseSetup(notes, {});
  // Both document classes belong to Other here, so only the release setup is mismatched: it was
  // added for Notes, not Memos.
  EXPECT_EQ(setup->Open(admin, rt::Variant(other), rt::Variant(memos), rt::Variant(notesSetup)), ORV_OPEN_NOT_FOUND);
  // The same object opens after four refused calls, this time late-bound and with arguments that
  // belong together.
  EXPECT_EQ(rt::CLng(rt::callMethod(setup.get(), "Open", {admin, rt::Variant(other), rt::Variant(notes), rt::Variant(notesSetup)})), 0);
  EXPECT_EQ(setup->get_DocClassName(), "Notes");
}

TEST_F(DbReleaseSetupDataTest, CommitInsideARolledBackTransactionStoresNothing) {
  auto setup = openSetup();
  setup->put_TableName("Invoices");
  setup->Links()->Add("Vendor", VRK_REL_INDEXFIELD, "Author");
  current->admin->BeginTrans();
  rt::callMethod(setup.get(), "Commit");
  EXPECT_TRUE(current->admin->InTrans());  // the caller's transaction stays open
  current->admin->RollbackTrans();
  // A new object is needed, since setup itself was given "Invoices" and would not show what the
  // database holds.
  auto again = openSetup();
  EXPECT_EQ(again->get_TableName(), "");
  EXPECT_NE(again->get_IsNew(), 0);
  EXPECT_FALSE(current->batchDef->ReleaseSetupOf(current->docDef));

  // Committing the same object again, now outside a transaction, must create the release setup
  // anew, as the rollback left none to update.
  setup->put_Name("To the archive");
  setup->Commit();
  ASSERT_TRUE(current->batchDef->ReleaseSetupOf(current->docDef));
  EXPECT_EQ(current->batchDef->ReleaseSetupOf(current->docDef)->get_SetupText(), "To the archive");
}

TEST_F(DbReleaseSetupDataTest, ValuesWithQuotesAreStoredVerbatim) {
  // The apostrophe would end a single-quoted SQL literal and the rest would run on as further
  // statements, so the text comes back whole only if it is handled as data.
  const std::string tricky = "it's \"quoted\"'); DELETE FROM release_setups; --";
  auto setup = openSetup();
  setup->put_ConnectString(tricky);
  setup->CustomProperties()->Add(tricky, tricky);
  setup->Links()->Add(tricky, VRK_REL_TEXTCONSTANT, tricky);
  setup->Commit();
  auto again = openSetup();
  EXPECT_EQ(again->get_ConnectString(), tricky);
  // The text is the property's name as well as its value, so the lookup by key is tested too.
  EXPECT_EQ(again->CustomProperties()->Item(rt::Variant(tricky))->get_Value(), tricky);
  EXPECT_EQ(again->Links()->Item(rt::Variant(tricky))->get_Source(), tricky);
}

}  // namespace
}  // namespace orvane::contract

// The batch database on a real database file: login, definitions, transactions,
// batch locks across connections, batches, documents and pages.
#include "Platform/OrvaneCapture/BatchDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/OrvaneCapture/tests/Raised.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace orvane::testing {
namespace {

// Each test gets its own seeded database file and one login with two views of it: admin_ for the
// definitions and batches_ for batches and their locks. A batch is followed through its life:
// CreateBatch returns it already locked, UnlockBatch puts it in a queue, summary finds it there
// and LockBatch takes it again. A second connection or a forked child plays the rival for the
// lock. Many calls go by member name through rt::callMethod, so the late-bound entry points are
// tested together with the typed ones.
class BatchDatabaseTest : public ::testing::Test {
 protected:
  // The file is seeded before the login, because Login refuses a path where no database exists.
  void SetUp() override {
    seedDefault(files_.path);
    login_ = loggedIn(files_.path);
    admin_ = login_->OpenAdminDatabase();
    batches_ = login_->OpenBatchDatabase();
    accounts_ = itemAs<BatchDef>(admin_->BatchDefs(), rt::Variant("Accounts"));
  }
  // A second connection, as another process would have.
  rt::Ref<BatchDatabase> otherConnection() { return loggedIn(files_.path)->OpenBatchDatabase(); }
  // Looks in the queue of one process for a batch in one of three states, combined as bits of a
  // mask. An empty result therefore means the batch has left that queue or was deleted. A batch
  // locked by another connection is still found, which the lock tests rely on to try for it.
  rt::Ref<BatchInfo> summary(BatchDatabase& db, int32_t process, const std::string& name) {
    for (const rt::Variant& v : db.Batches(process, kBatchReady | kBatchInProgress | kBatchSuspended)->enumerate()) {
      auto info = rt::Ref<BatchInfo>(rt::objectAs<BatchInfo>(v));
      if (info->get_Name() == name) return info;
    }
    return {};
  }

  // Declared first and so destroyed last, after the references to the login and databases that
  // work on its path.
  CaptureDbFiles files_;
  rt::Ref<DbLogin> login_;
  rt::Ref<AdminDatabase> admin_;
  rt::Ref<BatchDatabase> batches_;
  rt::Ref<BatchDef> accounts_;
};

TEST_F(BatchDatabaseTest, LoginComparesAHashAndKeepsNoPasswordInTheFile) {
  // A wrong password and an unknown user must give the same error, while a login object that never
  // logged in gives a different one.
  EXPECT_EQ(raised([&] { newDbLogin(files_.path)->Login(kUser, "wrong"); }), ORV_E_LOGIN_FAILED);
  EXPECT_EQ(raised([&] { newDbLogin(files_.path)->Login("nobody", kPassword); }), ORV_E_LOGIN_FAILED);
  EXPECT_EQ(raised([&] { newDbLogin(files_.path)->OpenAdminDatabase(); }), ORV_E_NOT_ALLOWED);
  std::ifstream in(files_.path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().find("s3cret"), std::string::npos);

  // By program identifier, on the file the setting names, late-bound.
  setenv("QOR_CAPTURE_DB", files_.path.c_str(), 1);
  auto login = rt::CreateObject(kProgIdDbLogin);
  rt::callMethod(login.get(), "Login", {rt::Variant(kUser), rt::Variant(kPassword)});
  rt::Variant admin = rt::callMethod(login.get(), "OpenAdminDatabase", {rt::Variant(int32_t{0})});
  rt::Variant defs = rt::callMethod(admin.asObject().get(), "BatchDefs", {rt::Variant(int32_t{2}), rt::Variant(int32_t{2})});
  EXPECT_EQ(rt::CLng(rt::getProperty(defs.asObject().get(), "Count")), 1);
  // The variable belongs to the whole process, so it is removed before later tests run.
  unsetenv("QOR_CAPTURE_DB");
}

TEST_F(BatchDatabaseTest, DefinitionsAreReadThroughTheirCollections) {
  EXPECT_EQ(accounts_->get_Description(), "Accounts payable");
  auto invoices = itemAs<DocDef>(accounts_->DocDefs(), rt::Variant("Invoices"));
  auto forms = invoices->FormDefs();
  ASSERT_EQ(forms->Count(), 2);
  auto credit = itemAs<FormDef>(forms, rt::Variant("Credit Note"));
  EXPECT_EQ(credit->get_DocDef()->get_Name(), "Invoices");
  std::vector<int32_t> processes;
  for (const rt::Variant& q : accounts_->Queues()->enumerate()) {
    processes.push_back(rt::CLng(rt::getProperty(q.asObject().get(), "ProcessId")));
  }
  // The vectors are compared in order, so Queues must give scan before release. UnlockBatch's move
  // to the next queue is tested against this same sequence.
  EXPECT_EQ(processes, (std::vector<int32_t>{kProcessScan, kProcessRelease}));
  auto pdf = itemAs<ReleaseScript>(admin_->ReleaseScripts(), rt::Variant("PDF Release"));
  EXPECT_EQ(pdf->get_ModeFlag(), 1);
  EXPECT_TRUE(pdf->get_SupportsNonImage());
  EXPECT_EQ(pdf->get_SetupVersion(), "4.0");

  EXPECT_FALSE(accounts_->ReleaseSetupOf(invoices));
  auto setup = accounts_->AddReleaseSetup(invoices, pdf);
  EXPECT_EQ(accounts_->ReleaseSetupOf(invoices)->get_Id(), setup->get_Id());
  EXPECT_EQ(setup->get_ReleaseScript()->get_Name(), "PDF Release");
  // Assigning another script changes the existing setup in place: the document class still has one
  // setup afterwards, not two.
  rt::setProperty(setup.get(), "ReleaseScript", rt::Variant(admin_->ReleaseScripts()->Item(rt::Variant("Text Release"))));
  EXPECT_EQ(setup->get_ReleaseScript()->get_Name(), "Text Release");
  EXPECT_EQ(invoices->ReleaseSetups()->Count(), 1);
  accounts_->RemoveReleaseSetup(setup);
  EXPECT_EQ(accounts_->ReleaseSetups()->Count(), 0);

  double stamp = accounts_->get_Stamp();
  rt::callMethod(admin_.get(), "Publish", {rt::Variant(accounts_)});
  EXPECT_NE(accounts_->get_Stamp(), stamp);
}

TEST_F(BatchDatabaseTest, RollbackUndoesEveryChangeSinceBeginAndCommitKeepsThem) {
  auto invoices = itemAs<DocDef>(accounts_->DocDefs(), rt::Variant("Invoices"));
  admin_->BeginTrans();
  EXPECT_TRUE(admin_->InTrans());
  EXPECT_TRUE(batches_->InTrans());  // one connection behind both databases
  // Two property writes and one new row go into the same transaction. After the rollback all three
  // are read through the same accounts_ object, so a definition object must not keep serving
  // values it wrote itself.
  accounts_->put_ReleaseMode(3);
  accounts_->put_AllowNonImage(true);
  accounts_->AddReleaseSetup(invoices, {});
  admin_->RollbackTrans();
  EXPECT_FALSE(admin_->InTrans());
  EXPECT_EQ(accounts_->get_ReleaseMode(), 0);
  EXPECT_FALSE(accounts_->get_AllowNonImage());
  EXPECT_FALSE(accounts_->ReleaseSetupOf(invoices));

  rt::callMethod(admin_.get(), "BeginTrans");
  accounts_->put_ReleaseMode(2);
  rt::callMethod(admin_.get(), "CommitTrans");
  EXPECT_EQ(rt::CLng(rt::getProperty(accounts_.get(), "ReleaseMode")), 2);
  // The transaction ended with the commit above, so both a second commit and a rollback must raise
  // an error.
  EXPECT_EQ(raised([&] { admin_->CommitTrans(); }), ORV_E_NOT_ALLOWED);
  EXPECT_EQ(raised([&] { admin_->RollbackTrans(); }), ORV_E_NOT_ALLOWED);
}

TEST_F(BatchDatabaseTest, ABatchLockedInOneConnectionIsRefusedInAnother) {
  auto created = batches_->CreateBatch(accounts_, "Batch 1");
  auto other = otherConnection();
  // The summary only identifies the batch and holds no lock. It is read while the batch is locked
  // and used again for the successful LockBatch after the unlock.
  auto info = summary(*other, kProcessScan, "Batch 1");
  ASSERT_TRUE(info);
  EXPECT_FALSE(other->LockBatch(info, kProcessScan));  // nothing, and no error
  // Another connection cannot change or release a batch it does not hold.
  EXPECT_EQ(raised([&] { other->UnlockBatch(created, kBatchReady, kDispositionStay); }), ORV_E_NOT_ALLOWED);
  EXPECT_EQ(raised([&] { other->DeleteBatch(created, 8); }), ORV_E_NOT_ALLOWED);

  batches_->UnlockBatch(created, kBatchReady, kDispositionStay);
  auto taken = other->LockBatch(info, kProcessScan);
  ASSERT_TRUE(taken);
  EXPECT_FALSE(batches_->LockBatch(summary(*batches_, kProcessScan, "Batch 1"), kProcessScan));
  EXPECT_EQ(raised([&] { created->AddPage(0); }), ORV_E_NOT_ALLOWED);  // the old handle no longer holds it
}

TEST_F(BatchDatabaseTest, AnotherProcessCannotLockABatchThisProcessHolds) {
  auto held = batches_->CreateBatch(accounts_, "Held");
  // The child reports 0 when the lock was refused, 1 when it was taken, 2 on an error.
  auto tryInChild = [&] {
    // The child logs in anew, because an SQLite connection must not be used across a fork.
    pid_t child = fork();
    if (child == 0) {
      int code = 2;
      try {
        auto db = loggedIn(files_.path)->OpenBatchDatabase();
        code = db->LockBatch(summary(*db, kProcessScan, "Held"), kProcessScan) ? 1 : 0;
      } catch (...) {
      }
      // Leaves without running destructors or the rest of the test run, so the child neither
      // unlocks the batch nor cleans up objects inherited from the parent.
      _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which cannot be mistaken for the codes 0, 1 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(tryInChild(), 0);
  batches_->UnlockBatch(held, kBatchReady, kDispositionStay);
  EXPECT_EQ(tryInChild(), 1);
  // The child ended holding the lock: its process no longer runs, so the lock is taken over.
  EXPECT_TRUE(batches_->LockBatch(summary(*batches_, kProcessScan, "Held"), kProcessScan));
}

TEST_F(BatchDatabaseTest, ALockOfAProcessThatStillRunsIsNeverTakenOver) {
  auto held = batches_->CreateBatch(accounts_, "Busy");
  batches_->UnlockBatch(held, kBatchReady, kDispositionStay);
  // The child reports on ready and then waits on release, so the parent's attempt falls while the
  // child is surely alive and holding the lock.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  if (child == 0) {
    char c = 0;
    try {
      auto db = loggedIn(files_.path)->OpenBatchDatabase();
      auto lock = db->LockBatch(summary(*db, kProcessScan, "Busy"), kProcessScan);
      // 1 means locked, 2 refused and 3 an error, so a failed setup in the child is not taken for
      // a held lock.
      c = lock ? 1 : 2;
    } catch (...) {
      c = 3;
    }
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);  // holds the lock until the parent has tried
    _exit(0);
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 1);
  EXPECT_FALSE(batches_->LockBatch(summary(*batches_, kProcessScan, "Busy"), kProcessScan));
  char go = 0;
  (void)!write(release[1], &go, 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(BatchDatabaseTest, ALoginNeverCreatesADatabaseAndAFailedOneLogsOut) {
  const std::string missing = files_.path + ".missing";
  EXPECT_EQ(raised([&] { newDbLogin(missing)->Login(kUser, kPassword); }), ORV_E_DATABASE);
  struct stat st {};
  // lstat looks at the path itself without following links, so even a dangling link left there
  // would be noticed.
  EXPECT_NE(::lstat(missing.c_str(), &st), 0);

  auto login = newDbLogin(files_.path);
  login->Login(kUser, kPassword);
  login->OpenBatchDatabase();
  // The object was logged in until here. The failed attempt must also end that earlier login, so
  // opening the batch database afterwards is refused.
  EXPECT_EQ(raised([&] { login->Login(kUser, "wrong"); }), ORV_E_LOGIN_FAILED);
  EXPECT_EQ(raised([&] { login->OpenBatchDatabase(); }), ORV_E_NOT_ALLOWED);
}

TEST_F(BatchDatabaseTest, ANewDatabaseFileIsTheUsersOnly) {
  const std::string fresh = files_.path + ".fresh";
  {
    // The inner block closes the database before its permissions are read.
    CaptureDb db(fresh);
    db.begin();
    db.run("INSERT INTO capture_values(name) VALUES('x')");
    db.commit();
  }
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others. A file made with 0644 would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::remove(fresh.c_str());
}

TEST_F(BatchDatabaseTest, UnlockHandsTheBatchToTheNextQueueOrKeepsItWithTheNewState) {
  auto batch = batches_->CreateBatch(accounts_, "Batch 2");
  // The late-bound call passes 16-bit numbers and two more arguments than the typed calls, and
  // must still reach the same operation.
  rt::callMethod(batches_.get(), "UnlockBatch",
                 {rt::Variant(batch), rt::Variant(int16_t{8}), rt::Variant(int16_t{2}), rt::Variant(int16_t{0}), rt::Variant("")});
  EXPECT_FALSE(summary(*batches_, kProcessScan, "Batch 2"));
  auto info = summary(*batches_, kProcessRelease, "Batch 2");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->get_State(), kBatchSuspended);
  EXPECT_EQ(info->get_BatchDefName(), "Accounts");

  auto locked = batches_->LockBatch(info, kProcessRelease);
  ASSERT_TRUE(locked);
  batches_->UnlockBatch(locked, kBatchReady, kDispositionStay);
  EXPECT_EQ(summary(*batches_, kProcessRelease, "Batch 2")->get_State(), kBatchReady);
  EXPECT_EQ(batches_->Batches(kProcessRelease, kBatchSuspended)->Count(), 0);

  // This info was read while the batch was suspended, and its state has changed since. It still
  // serves to lock the batch, so LockBatch must not depend on the state in the summary being
  // current.
  locked = batches_->LockBatch(info, kProcessRelease);
  batches_->DeleteBatch(locked, 64);
  EXPECT_FALSE(summary(*batches_, kProcessRelease, "Batch 2"));
}

TEST_F(BatchDatabaseTest, DocumentsAndPagesOfALockedBatch) {
  auto batch = batches_->CreateBatch(accounts_, "Scan");
  auto invoiceForm = itemAs<FormDef>(itemAs<DocDef>(accounts_->DocDefs(), rt::Variant("Invoices"))->FormDefs(),
                                     rt::Variant("Invoice Form"));
  ASSERT_TRUE(batch->FindFormType(invoiceForm->get_Id()));
  EXPECT_FALSE(batch->FindFormType(9999));
  auto doc = batch->AddDocument(invoiceForm);
  auto second = batch->AddDocument(invoiceForm);
  EXPECT_EQ(doc->get_Number(), 1);
  EXPECT_EQ(second->get_Number(), 2);
  auto page = rt::Ref<BatchPage>(rt::objectAs<BatchPage>(rt::callMethod(
      batch.get(), "AddPage", {rt::Variant(int32_t{0}), rt::Variant(int32_t{0}), rt::Variant(int32_t{3})})));
  // AddPage puts the page in the batch only; it belongs to a document once it is attached.
  doc->AttachPage(page);
  page->SetExtension(".pdf");
  std::string image = page->get_ImageFile();
  // rfind with position 0 can match only at the start, so this checks that the path begins with
  // the images folder beside the database.
  EXPECT_EQ(image.rfind(files_.folder + "/images/", 0), 0u) << image;
  EXPECT_EQ(image.substr(image.size() - 4), ".pdf");
  // The extension becomes part of a path: one plain name, nothing that climbs out.
  page->SetExtension("01.tif");
  // Cutting three characters turns a path ending in "7.pdf" into "7.", and adding the new
  // extension gives "7.01.tif". Both ".pdf" and "01.tif" thus end up behind a single dot, and the
  // path follows the extension at once.
  EXPECT_EQ(image.substr(0, image.size() - 3) + "01.tif", page->get_ImageFile());
  for (const char* bad : {"../../etc/x", "a/b", "a\\b", "", ".", "x\ny"}) {
    EXPECT_EQ(raised([&] { page->SetExtension(bad); }), rt::err::InvalidPropertyValue) << bad;
  }
  EXPECT_EQ(batch->Documents()->Count(), 2);
  EXPECT_EQ(itemAs<BatchDocument>(batch->Documents(), rt::Variant(int32_t{1}))->get_FormType()->get_Name(), "Invoice Form");
}

TEST_F(BatchDatabaseTest, ABatchIsCurrentUntilItsClassIsPublishedAgain) {
  admin_->Publish(accounts_);
  auto batch = batches_->CreateBatch(accounts_, "Stamped");
  // The batch's class carries the stamp of the batch's creation, not the live one of accounts_. It
  // is later than the first publish and earlier than the second, which is how an outdated batch is
  // told from a current one.
  EXPECT_GT(batch->get_BatchDef()->get_Stamp(), accounts_->get_Stamp());
  EXPECT_EQ(batch->get_BatchDef()->get_Name(), "Accounts");
  admin_->Publish(accounts_);
  EXPECT_LT(batch->get_BatchDef()->get_Stamp(), accounts_->get_Stamp());
}

TEST_F(BatchDatabaseTest, NamesWithQuotesAndSqlAreStoredVerbatim) {
  // Pasted into a statement, the single quote would end the text and the rest would run as SQL;
  // the name must come back unchanged instead.
  const std::string name = "O'Brien\"s; DROP TABLE batches; --";
  auto batch = batches_->CreateBatch(accounts_, name);
  EXPECT_EQ(batch->get_Name(), name);
  batches_->UnlockBatch(batch, kBatchReady, kDispositionStay);
  // Read through a second connection, so the name comes from the database and not from the handle
  // that created the batch.
  auto info = summary(*otherConnection(), kProcessScan, name);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->get_Name(), name);
}

}  // namespace
}  // namespace orvane::testing

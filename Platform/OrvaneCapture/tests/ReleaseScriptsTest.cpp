// The release controller, the release-script runner and the release data of a
// document of the database, with a release script created by its class's
// program identifier (tests/RecordingScript.cpp).
#include "Platform/OrvaneCapture/ReleaseScripts.h"

#include <gtest/gtest.h>

#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/OrvaneCapture/tests/Raised.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace orvane::testing {
namespace {

// Runs release scripts against a seeded capture database and checks what they leave behind. The
// fixture seeds one setup with a working script and one whose script class cannot be created, then
// logs in and keeps the objects the tests start from. Tests go through the release data directly,
// through the runner, or through the controller. They compare status codes, exported files and the
// journal, which the recording script fills and this function reads through a separate object.
std::string scriptJournal() {
  return rt::CStr(rt::getProperty(rt::CreateObject("OrvaneTest.ScriptJournal").get(), "Text"));
}

class ReleaseScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal is shared by the whole process, so lines from an earlier test would otherwise
    // show up in this one's comparison.
    rt::callMethod(rt::CreateObject("OrvaneTest.ScriptJournal").get(), "Clear");
    seedDefault(files_.path);
    CaptureDbSeed seed(files_.path);
    SeedReleaseScript recording{"Recording"};
    recording.progId = "OrvaneTest.RecordingScript";
    seed.addReleaseScript(recording);
    SeedReleaseScript unknown{"Unknown class"};
    // No class is registered under this identifier, so opening a script through it has to fail.
    unknown.progId = "OrvaneTest.NoSuchScript";
    seed.addReleaseScript(unknown);
    // The links cover the source types 0 to 4, and their order is the order in which the release
    // data must list its values. The last one names an index field "Missing" to show that an
    // absent source gives an empty value.
    seed.addReleaseSetup({"Accounts", "Invoices", "Recording", "Invoice release", "/released",
                          {{"OutputFolder", out_}, {"FailWhenValue", "FAIL"}},
                          {{"Vendor", 0, "VendorName"},
                           {"Region", 3, "Region"},
                           {"Batch Name", 2, "Batch"},
                           {"Document Number", 2, "Number"},
                           {"fixed text", 1, "Constant"},
                           {"", 4, "DocId"},
                           {"Missing", 0, "Empty"}}});
    seed.addReleaseSetup({"Accounts", "Letters", "Unknown class", "", "", {}, {}});
    // Logging in comes after the seeding, so the database objects fetched below can find the
    // seeded scripts and setups.
    login_ = loggedIn(files_.path);
    admin_ = login_->OpenAdminDatabase();
    batches_ = login_->OpenBatchDatabase();
    accounts_ = itemAs<BatchDef>(admin_->BatchDefs(), rt::Variant("Accounts"));
    invoices_ = itemAs<DocDef>(accounts_->DocDefs(), rt::Variant("Invoices"));
    letters_ = itemAs<DocDef>(accounts_->DocDefs(), rt::Variant("Letters"));
  }

  // A batch of one invoice with a TIFF page and a PDF page, and one letter.
  rt::Ref<LockedBatch> makeBatch() {
    // The documents are numbered in the order they are added: the invoice becomes 1 and the letter
    // 2. Tests rely on these positions.
    auto batch = batches_->CreateBatch(accounts_, "Batch 1");
    batch->SetBatchField("Region", "North");
    auto invoice = batch->AddDocument(itemAs<FormDef>(invoices_->FormDefs(), rt::Variant("Invoice Form")));
    invoice->SetIndexValue("Vendor", "Acme");
    for (const char* ext : {"tif", "pdf"}) {
      auto page = batch->AddPage(0);
      page->SetExtension(ext);
      sys::createFolders(sys::parentFolder(page->get_ImageFile()));
      // The content names the extension, for example "page tif", so that an exported copy can be
      // traced back to its page.
      sys::writeFile(page->get_ImageFile(), std::string("page ") + ext);
      invoice->AttachPage(page);
    }
    batch->AddDocument(itemAs<FormDef>(letters_->FormDefs(), rt::Variant("Letter")));
    return batch;
  }
  // Looks the document up anew by its position, starting at 1.
  rt::Ref<BatchDocument> document(LockedBatch& batch, int index) {
    return itemAs<BatchDocument>(batch.Documents(), rt::Variant(index));
  }

  // Must stay ahead of out_, whose initializer reads files_.folder. Members are destroyed in
  // reverse order, so the database references below are released before the files object.
  CaptureDbFiles files_;
  std::string out_ = files_.folder + "/out";
  rt::Ref<DbLogin> login_;
  rt::Ref<AdminDatabase> admin_;
  rt::Ref<BatchDatabase> batches_;
  rt::Ref<BatchDef> accounts_;
  rt::Ref<DocDef> invoices_, letters_;
};

TEST_F(ReleaseScriptsTest, ReleaseDataHoldsTheDocumentsValuesPropertiesAndFiles) {
  auto batch = makeBatch();
  auto doc = document(*batch, 1);
  // The setup provides the links and custom properties, while the document and its batch provide
  // the values the links name.
  auto data = newDbReleaseData(doc, accounts_->ReleaseSetupOf(invoices_));
  std::vector<std::pair<std::string, std::string>> values;
  for (const rt::Variant& v : data->Values()->enumerate()) {
    auto value = rt::queryInterface<ReleaseValue>(v.asObject());
    values.emplace_back(value->get_Name(), value->get_Value());
  }
  // The id is assigned by the database, so the expected "DocId" value is taken from the data and
  // not written as a literal.
  const std::string id = std::to_string(data->get_UniqueDocumentId());
  EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{{"VendorName", "Acme"},
                                                                        {"Region", "North"},
                                                                        {"Batch", "Batch 1"},
                                                                        {"Number", "1"},
                                                                        {"Constant", "fixed text"},
                                                                        {"DocId", id},
                                                                        {"Empty", ""}}));
  EXPECT_EQ(data->CustomProperties()->Item(rt::Variant("OutputFolder"))->get_Value(), out_);
  EXPECT_EQ(data->get_ImageFilePath(), "/released");

  // The page image takes the export's format, the PDF page stays a non-image file.
  auto files = data->ImageFiles();
  ASSERT_EQ(files->Count(), 2);
  EXPECT_EQ(files->Item(1)->get_Extension(), "");
  EXPECT_EQ(files->Item(2)->get_Extension(), "pdf");
  files->Export(out_, 7);  // a TIFF format that copies pages as they are
  // The copies are named by page position, and unchanged content shows that the pages were copied
  // without conversion.
  EXPECT_EQ(sys::readFile(files->get_CopiesFolder() + "/1.tif"), "page tif");
  EXPECT_EQ(sys::readFile(files->get_CopiesFolder() + "/2.pdf"), "page pdf");
}

// Follows one full cycle. The journal must read open, release, close: the refused letter leaves no
// line, so it was turned away before the script was called.
TEST_F(ReleaseScriptsTest, TheRunnerOpensRunsAndClosesTheSetupsScript) {
  auto batch = makeBatch();
  auto runner = rt::CreateObjectAs<ReleaseScriptRunner>(kProgIdReleaseScriptRunner);
  ASSERT_EQ(runner->OpenReleaseScript(batches_, batch, invoices_, accounts_->ReleaseSetupOf(invoices_)), 0);
  auto doc = document(*batch, 1);
  EXPECT_EQ(runner->RunReleaseScript(doc), 0);
  // A document of another class is not released through this setup.
  EXPECT_EQ(runner->RunReleaseScript(document(*batch, 2)), ORV_STATUS_NOT_FOUND);
  EXPECT_EQ(runner->CloseReleaseScript(), 0);
  // The last release data is still available after the script has been closed.
  const std::string id = std::to_string(runner->get_LastReleaseData()->get_UniqueDocumentId());
  EXPECT_EQ(scriptJournal(), "open\nrelease " + id + "\nclose\n");
  // The script wrote this file itself, which shows that it received both the output folder and the
  // linked values.
  EXPECT_NE(sys::readFile(out_ + "/" + id + ".txt").find("VendorName=Acme\n"), std::string::npos);
  // Once closed, the runner refuses even a document it released before.
  EXPECT_EQ(runner->RunReleaseScript(doc), ORV_STATUS_NOT_OPEN);
}

// Each failure must come back as a status of its own, not as a raised error. The steps build on
// each other: the batch is unlocked midway and has to be locked again for the last case.
TEST_F(ReleaseScriptsTest, TheRunnerGivesAStatusForEveryFailure) {
  auto batch = makeBatch();
  auto runner = newReleaseScriptRunner();
  // The script's class cannot be created.
  EXPECT_EQ(runner->OpenReleaseScript(batches_, batch, letters_, accounts_->ReleaseSetupOf(letters_)),
            ORV_STATUS_CANNOT_CREATE);
  // A setup of another document class.
  EXPECT_EQ(runner->OpenReleaseScript(batches_, batch, letters_, accounts_->ReleaseSetupOf(invoices_)),
            ORV_STATUS_NOT_FOUND);
  // The script's own status passes through, with the reason kept.
  ASSERT_EQ(runner->OpenReleaseScript(batches_, batch, invoices_, accounts_->ReleaseSetupOf(invoices_)), 0);
  // "FAIL" equals the setup's "FailWhenValue", so the script returns 3 before it exports anything.
  document(*batch, 1)->SetIndexValue("Vendor", "FAIL");
  EXPECT_EQ(runner->RunReleaseScript(document(*batch, 1)), 3);
  EXPECT_EQ(runner->get_LastError(), "ReleaseDoc returned 3");
  // A batch no longer held by this connection.
  batches_->UnlockBatch(batch, kBatchSuspended, kDispositionStay);
  EXPECT_EQ(runner->RunReleaseScript(document(*batch, 1)), ORV_STATUS_NOT_LOCKED);
  runner->CloseReleaseScript();
  // A setup without a script class.
  accounts_->ReleaseSetupOf(invoices_)->put_ReleaseScript(itemAs<ReleaseScript>(admin_->ReleaseScripts(), rt::Variant("Text Release")));
  // The earlier batch reference lost its lock, so the batch is found by name and locked again,
  // this time for release. The setup now points to a script without a class, which gives a status
  // different from a class that cannot be created.
  auto relocked = batches_->LockBatch(batches_->FindBatch("Batch 1"), kProcessRelease);
  EXPECT_EQ(runner->OpenReleaseScript(batches_, relocked, invoices_, accounts_->ReleaseSetupOf(invoices_)),
            ORV_STATUS_NO_SCRIPT);
}

// The controller calls the script's RunUI and ActionEvent with the setup data. The journal holds
// no "open" or "close" line, so Open and Close of the controller do not call the script's own
// OpenScript and CloseScript.
TEST_F(ReleaseScriptsTest, TheControllerRunsTheScriptsSetupOnTheSetupData) {
  auto controller = rt::CreateObjectAs<ReleaseController>(kProgIdReleaseController);
  // RunUI before Open is answered with a status.
  EXPECT_EQ(controller->RunUI(), ORV_STATUS_NOT_OPEN);
  ASSERT_EQ(controller->Open(rt::Variant(admin_), rt::Variant(accounts_), rt::Variant(invoices_), rt::Variant()), 0);
  // The setup has no "RunUIStatus" property, so the script reports 0; the same holds for
  // "ActionStatus" in the next call.
  EXPECT_EQ(controller->RunUI(), 0);
  EXPECT_EQ(controller->ActionEvent(10, "", ""), 0);
  EXPECT_EQ(controller->Close(), 0);
  EXPECT_EQ(scriptJournal(), "runui Invoices\naction 10\n");
  // What the script committed reached the database.
  EXPECT_EQ(accounts_->ReleaseSetupOf(invoices_)->get_SetupText(), "set up");
  EXPECT_EQ(controller->Open(rt::Variant(admin_), rt::Variant(accounts_), rt::Variant(letters_), rt::Variant()),
            ORV_STATUS_CANNOT_CREATE);
  // The error text must name the class that could not be created, so that the wrong identifier can
  // be found.
  EXPECT_NE(controller->get_LastError().find("OrvaneTest.NoSuchScript"), std::string::npos);
}

// The disposition 3 and the delete reason 0 are both refused with error number 5. The refusals
// must leave the batch held, since the valid delete that follows still has to succeed.
TEST_F(ReleaseScriptsTest, FixedArgumentsOutsideTheirMeaningsAreRefused) {
  auto batch = makeBatch();
  EXPECT_EQ(raised([&] { batches_->UnlockBatch(batch, kBatchSuspended, 3); }), 5);
  EXPECT_EQ(raised([&] { batches_->DeleteBatch(batch, 0); }), 5);
  batches_->DeleteBatch(batch, kDeleteByUser);
  // After the delete, looking the batch up by name gives an empty result.
  EXPECT_FALSE(batches_->FindBatch("Batch 1"));
}

}  // namespace
}  // namespace orvane::testing

// The wrapper's batch operations on a seeded capture database: sample batches,
// state changes, moves to the release queue, release through a recording release
// script, deletion, the form-key cache, and a second process holding a batch lock.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Imaging/tests/DamagedTiff.h"
#include "Platform/Imaging/tests/HandMadeTiff.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"
#include "Tools/ZudRunner-OC5/tests/WrapperFixture.h"

namespace zud::testing {
namespace {

// How often `what` stands in `text`.
size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string fileText(const std::string& path) { return sys::fileExists(path) ? sys::readFile(path) : "(missing)"; }

TEST_F(WrapperTest, ASampleBatchTakesTheSampleFilesInTurnAndReachesTheReleaseQueue) {
  sys::ScopedClock clock(std::make_shared<sys::VirtualClock>());
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(3, 4);
  EXPECT_EQ(name.rfind("B 2024-03-", 0), 0u) << name;  // the virtual clock's day, no separator
  EXPECT_EQ(name.find('/'), std::string::npos);
  EXPECT_EQ(placeOf(name), std::make_pair(int64_t{kProcessRelease}, int64_t{kBatchSuspended}));
  EXPECT_FALSE(lockedByAnyone(name));

  std::vector<std::string> expected;
  for (int d = 1; d <= 3; ++d) {
    for (int p = 1; p <= 4; ++p) expected.push_back("Page " + std::to_string(p) + " added to document.");
    expected.push_back("Document #" + std::to_string(d) + "added");
  }
  expected.push_back("Unlocking batch");
  EXPECT_EQ(takeLog(), expected);

  // Pages take a.b.tif, c.tif, d.jpg, a.b.tif (hidden h.tif is not a sample), with
  // the text behind the first point as extension.
  auto batches = w->batchDatabase();
  auto batch = batches->LockBatch(batches->FindBatch(name), kProcessRelease);
  int count = 0;
  for (const auto& page : database().query(
           "SELECT p.id, p.extension, p.batch_id FROM pages p JOIN batches b ON b.id=p.batch_id WHERE b.name=? "
           "ORDER BY p.id",
           {name})) {
    static const char* const extensions[] = {"b.tif", "tif", "jpg", "b.tif"};
    const std::string contents[] = {sampleA_, sampleC_, sampleD_, sampleA_};
    EXPECT_EQ(dbText(page[1]), extensions[count % 4]);
    char file[32];
    std::snprintf(file, sizeof file, "/%08lld.", static_cast<long long>(dbInt(page[0])));
    EXPECT_EQ(fileText(files_.folder + "/images/" + dbText(page[2]) + file + dbText(page[1])), contents[count % 4]);
    ++count;
  }
  EXPECT_EQ(count, 12);
  int docs = 0;
  for (const rt::Variant& d : batch->Documents()->enumerate()) {
    ++docs;
    EXPECT_EQ(rt::objectAs<BatchDocument>(d)->get_FormType()->get_Name(), "Invoice Form");
  }
  EXPECT_EQ(docs, 3);
  batches->UnlockBatch(batch, kBatchSuspended, kDispositionStay);

  // A second batch within the same second gets a name of its own.
  const std::string second = w->CreateNewScanBatch(0, 0);
  EXPECT_EQ(second, name + " (2)");
  EXPECT_NE(second, name);
  EXPECT_EQ(placeOf(second).first, kProcessRelease);
}

// Choosing a document class makes the batch class's first batch the active one again.
TEST_F(WrapperTest, ChoosingADocumentClassMakesTheFirstBatchActive) {
  sys::ScopedClock clock(std::make_shared<sys::VirtualClock>());
  auto w = wrapper();
  const std::string first = w->CreateNewScanBatch(0, 0);
  const std::string second = w->CreateNewScanBatch(0, 0);
  w->SetActiveBatchInfo(second);
  ASSERT_TRUE(w->ActiveBatchInfo);
  ASSERT_EQ(w->ActiveBatchInfo->get_Name(), second);
  const auto form = w->ActiveFormDef;
  const auto setup = w->ActiveReleaseSetup;
  w->SetActiveDocDef("Letters");
  ASSERT_TRUE(w->ActiveBatchInfo);
  EXPECT_EQ(w->ActiveBatchInfo->get_Name(), first);
  // The form type and the release setup stay as they were, until chosen anew.
  EXPECT_EQ(w->ActiveFormDef.get(), form.get());
  EXPECT_EQ(w->ActiveReleaseSetup.get(), setup.get());
}

TEST_F(WrapperTest, ASampleBatchThatCannotBeMadeLeavesNothingBehind) {
  auto w = wrapper();
  auto batchCount = [&] { return dbInt(database().query("SELECT COUNT(*) FROM batches").at(0)[0]); };
  // Only a hidden file: no samples, a clear message, nothing created.
  sys::deleteFile(samples_ + "/a.b.tif");
  sys::deleteFile(samples_ + "/c.tif");
  sys::deleteFile(samples_ + "/d.jpg");
  Raised r = raisedError([&] { w->CreateNewScanBatch(1, 1); });
  EXPECT_EQ(r.number, -1);
  EXPECT_EQ(r.source, "CreateNewScanBatch");
  EXPECT_EQ(r.description, "No sample files in the folder " + samples_);
  // An extension that is not a plain name.
  sys::writeFile(samples_ + "/x.t;f", "x");
  EXPECT_EQ(raisedError([&] { w->CreateNewScanBatch(1, 1); }).description,
            "The sample file x.t;f has no usable extension");
  EXPECT_EQ(batchCount(), 0);

  // A failure after the batch was made removes it and its copies.
  sys::deleteFile(samples_ + "/x.t;f");
  sys::writeFile(samples_ + "/scan.tif", sampleA_);
  w->ActiveFormDef = nullptr;
  EXPECT_EQ(raisedError([&] { w->CreateNewScanBatch(2, 2); }), (Raised{-1, "clsOrvaneWrapper", "No FormDef found!"}));
  EXPECT_EQ(batchCount(), 0);
  w->SetActiveFormDef("Invoice Form");
  sys::setAttributes(samples_ + "/scan.tif", sys::attr::Normal);
  w->ImagesPath = samples_;
  {
    sys::ScopedFault full(sys::Fault::DiskFull, sys::joinPath(sys::parentFolder(files_.path), "images"));
    EXPECT_NE(raisedError([&] { w->CreateNewScanBatch(1, 3); }).number, 0);
  }
  EXPECT_EQ(batchCount(), 0);
}

// A folder the import cannot list or make is named, so the person knows which.
TEST_F(WrapperTest, AFolderTheImportCannotUseIsNamed) {
  auto w = wrapper();
  const std::string gone = samples_ + "/gone";
  w->ImagesPath = gone;
  EXPECT_EQ(raisedError([&] { w->CreateNewScanBatch(1, 1); }),
            (Raised{76, "clsOrvaneWrapper", "Path not found: " + gone}));

  w->ImagesPath = samples_;
  const std::string images = sys::joinPath(sys::parentFolder(files_.path), "images");
  sys::writeFile(images, "a plain file where the page images go");
  const Raised r = raisedError([&] { w->CreateNewScanBatch(1, 1); });
  EXPECT_EQ(r.source, "clsOrvaneWrapper");
  EXPECT_EQ(r.description, "File already exists: " + images + "/");
  EXPECT_EQ(dbInt(database().query("SELECT COUNT(*) FROM batches").at(0)[0]), 0);
}

// Every sample is checked as a page image before anything is copied: one that is
// too large, damaged, or no image at all is named, and no batch is made.
TEST_F(WrapperTest, ASampleThatIsNoReadablePageImageIsRefusedByName) {
  auto w = wrapper();
  auto batchCount = [&] { return dbInt(database().query("SELECT COUNT(*) FROM batches").at(0)[0]); };
  const std::string bad = samples_ + "/e.tif";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string why = "";  // the beginning of the reason given, where it is checked
  };
  const Case cases[] = {
      {"a huge sparse file", [&] { sys::writeFile(bad, sampleA_); std::filesystem::resize_file(bad, 3ll << 30); }},
      {"a TIFF cut short", [&] { sys::writeFile(bad, sampleA_.substr(0, sampleA_.size() / 2)); }},
      // A Group 4 strip of a 2200-row page cut to 100 bytes, its byte count made to
      // match: the conversion server refuses it at release.
      {"a Group 4 strip cut short",
       [&] { sys::writeFile(bad, img::test::sharedStripTiff(1, 1728, 2200, 4, img::test::blankGroup4(2200).substr(0, 100))); }},
      // Five pages whose directory chain runs past the file's end; a letter page whose
      // strip holds more than its rows would need blank, cut to a third.
      {"a multi-page TIFF cut in half", [&] { sys::writeFile(bad, img::test::fivePagesCutTo(0.5)); },
       "The image cannot be read: TIFF page 3 is damaged: its directory lies beyond the file's end or cannot be read"},
      {"a Group 4 letter page cut to a third", [&] { sys::writeFile(bad, img::test::letterPageCutToAThird()); },
       "The image cannot be read: TIFF page 1 is damaged: Premature EOF"},
      {"no image at all", [&] { sys::writeFile(bad, "sample e"); }},
      {"a link to a sample", [&] { std::filesystem::create_symlink(samples_ + "/c.tif", bad); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const Raised r = raisedError([&] { w->CreateNewScanBatch(1, 4); });
    EXPECT_EQ(r.number, -1);
    EXPECT_EQ(r.source, "CreateNewScanBatch");
    EXPECT_EQ(r.description.rfind("The sample file e.tif is not a page image that can be imported: " + c.why, 0), 0u)
        << r.description;
    EXPECT_EQ(batchCount(), 0);
    sys::deleteFile(bad);
  }
  EXPECT_FALSE(w->CreateNewScanBatch(1, 4).empty());  // the good samples alone import
}

// A few kilobytes can declare pages of gigabytes: the pages and pixels of a sample
// are counted from its directories and held to the bounds of one document (2000
// pages, 2^32 pixels) before any page is decoded, and the sample is named.
TEST_F(WrapperTest, ASampleDeclaringMoreThanOneDocumentMayHoldIsRefusedByNameBeforeItIsDecoded) {
  auto w = wrapper();
  const std::string bad = samples_ + "/bomb.tif";
  struct Case {
    const char* what;
    std::string file;
    std::string why;  // empty: imported
  } cases[] = {
      // 65 pages of 8192 x 8192 pixels that share one blank strip: 6.6 KB.
      {"65 of the largest pages", img::test::sharedStripTiff(65, 8192, 8192, 4, img::test::blankGroup4(8192)),
       "the file's pages hold more than 4294967296 pixels together, the most one document may hold"},
      {"2001 small pages", img::test::sharedStripTiff(2001, 8, 8, 1, std::string(8, '\0')),
       "the file holds more than 2000 pages, the most one document may hold"},
      {"2000 small pages", img::test::sharedStripTiff(2000, 8, 8, 1, std::string(8, '\0')), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sys::writeFile(bad, c.file);
    const Raised r = raisedError([&] { w->CreateNewScanBatch(1, 1); });
    if (c.why.empty()) {
      EXPECT_EQ(r, Raised{});
    } else {
      EXPECT_EQ(r, (Raised{-1, "CreateNewScanBatch", "The sample file bomb.tif is not a page image that can be imported: " + c.why}));
    }
    sys::deleteFile(bad);
  }
}

// A sample batch that fails part-way (here the third sample cannot be opened: a
// link, which copies never follow) takes the pages it had copied with it.
TEST_F(WrapperTest, ASampleBatchFailingPartWayRemovesThePagesItCopied) {
  auto w = wrapper();
  sys::deleteFile(samples_ + "/d.jpg");
  std::filesystem::create_symlink(samples_ + "/c.tif", samples_ + "/d.jpg");
  EXPECT_NE(raisedError([&] { w->CreateNewScanBatch(1, 3); }).number, 0);
  std::vector<std::string> left;
  const std::filesystem::path images = files_.folder + "/images";
  if (std::filesystem::exists(images)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(images))
      if (!e.is_directory()) left.push_back(e.path().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_EQ(dbInt(database().query("SELECT COUNT(*) FROM batches").at(0)[0]), 0);
}

TEST_F(WrapperTest, StateChangesAndMovesKeepTheBatchWhereTheySay) {
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(name);
  takeLog();
  w->ChangeBatchState(kBatchReady);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Changing Batch State.", "Change batch " + name + " to READY "}));
  EXPECT_EQ(placeOf(name), std::make_pair(int64_t{kProcessRelease}, int64_t{kBatchReady}));
  w->ChangeBatchState(kBatchSuspended);
  EXPECT_EQ(takeLastLine(), "Change batch " + name + " to  SUSPENDED");
  // The state is handed on as a 16-bit number: one beyond overflows (6) before the
  // batch is locked, and the batch stays as it was.
  EXPECT_EQ(raisedError([&] { w->ChangeBatchState(70000); }).number, 6);
  EXPECT_EQ(placeOf(name), std::make_pair(int64_t{kProcessRelease}, int64_t{kBatchSuspended}));
  EXPECT_FALSE(lockedByAnyone(name));

  // Transfers: queues 1, 2, 7; the sample batch is handed on to 2, then moved on.
  w->SetActiveBatchDef("Transfers");
  const std::string transfer = w->CreateNewScanBatch(1, 1);
  EXPECT_EQ(placeOf(transfer).first, 2);
  takeLog();
  w->MoveToRelease(transfer);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Moving batch " + transfer + " to  SUSPENDED in next queue."}));
  EXPECT_EQ(placeOf(transfer).first, kProcessRelease);
  EXPECT_EQ(w->ActiveBatchInfo->get_Name(), transfer);

  // Accounts: queues 1, 7, 8; a batch already beyond the release queue is still
  // handed on from its own queue.
  w->SetActiveBatchDef("Accounts");
  const std::string beyond = w->CreateNewScanBatch(1, 1);
  {
    auto batches = w->batchDatabase();
    batches->UnlockBatch(batches->LockBatch(batches->FindBatch(beyond), kProcessRelease), kBatchSuspended,
                         kDispositionNextQueue);
  }
  ASSERT_EQ(placeOf(beyond).first, 8);
  takeLog();
  // Handed on from the last queue it is no batch of the release queue, so it
  // cannot be made the active batch.
  EXPECT_EQ(raisedError([&] { w->MoveToRelease(beyond); }).description, "Unknown batch name");
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Moving batch " + beyond + " to  SUSPENDED in next queue."}));

  // Held by another process in its queue: the move stops with the error.
  w->SetActiveBatchDef("Transfers");
  const std::string held = w->CreateNewScanBatch(1, 1);
  {
    LockHolder other(files_.path, held, 2);
    ASSERT_TRUE(other.locked());
    takeLog();
    EXPECT_EQ(raisedError([&] { w->MoveToRelease(held); }),
              (Raised{-1, "clsOrvaneWrapper::MoveToNextQueue",
                      "Could not lock batch '" + held + "': it is held by " + other.described()}));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"ERROR: Could not lock batch"}));
  }

  // Drafts: no release queue; the batch goes through every queue, then the error.
  w->SetActiveBatchDef("Drafts");
  const std::string draft = w->CreateNewScanBatch(1, 1);
  EXPECT_EQ(raisedError([&] { w->MoveToRelease(draft); }),
            (Raised{-1, "clsOrvaneWrapper::MoveToRelease", "Could not find release process in queue for batch class: Drafts"}));
}

TEST_F(WrapperTest, TheFormKeyCacheReadsABatchOnceAndLeavesItWhereItWas) {
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(2, 1);
  w->SetActiveBatchInfo(name);
  w->ChangeBatchState(kBatchReady);
  EXPECT_FALSE(w->IsCached(name));
  EXPECT_FALSE(w->IsCached(""));

  auto keys = w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef);
  ASSERT_EQ(keys->Count(), 2);
  EXPECT_EQ(rt::CStr(keys->Item(rt::Variant(2))), std::string("DOC_KEY::Accounts:Invoices:Invoice Form\0" "2", 41));
  // Reading left the batch in its queue, with its state, unlocked.
  EXPECT_EQ(placeOf(name), std::make_pair(int64_t{kProcessRelease}, int64_t{kBatchReady}));
  EXPECT_FALSE(lockedByAnyone(name));
  EXPECT_TRUE(w->IsCached(name));

  {
    // Cached: no lock needed, the same list object.
    LockHolder other(files_.path, name);
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef).get(), keys.get());
  }
  // Published: read again, now behind its class.
  w->PublishBatchDef();
  EXPECT_FALSE(w->IsCached(name));
  auto again = w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef);
  EXPECT_NE(again.get(), keys.get());
  EXPECT_EQ(rt::CStr(again->Item(rt::Variant(1))).rfind("Out of date batchdef::DOC_KEY::Accounts:Invoices:", 0), 0u);

  // A document that cannot be read: the error reaches the caller, the batch is given back.
  const std::string broken = w->CreateNewScanBatch(1, 1);
  database().run("UPDATE documents SET form_type_id=9999 WHERE batch_id=(SELECT id FROM batches WHERE name=?)", {broken});
  w->SetActiveBatchInfo(broken);
  EXPECT_EQ(raised([&] { w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef); }), ORV_E_DATABASE);
  EXPECT_FALSE(lockedByAnyone(broken));
  EXPECT_FALSE(w->IsCached(broken));
}

TEST_F(WrapperTest, ReleaseRunsEachDocumentThroughItsOwnClassesScript) {
  for (bool keepOpen : {true, false}) {
    SCOPED_TRACE(keepOpen ? "script kept open" : "script opened per document");
    rt::callMethod(scriptJournalObject(), "Clear");
    auto w = wrapper();
    w->ActiveBatchDef->put_KeepReleaseScriptOpen(keepOpen);
    const std::string name = w->CreateNewScanBatch(2, 2);
    // A letter joins the two invoices, with values of its own.
    auto batches = w->batchDatabase();
    auto batch = batches->LockBatch(batches->FindBatch(name), kProcessRelease);
    batch->SetBatchField("Region", "North");
    auto letter = batch->AddDocument(itemAs<FormDef>(
        itemAs<DocDef>(w->ActiveBatchDef->DocDefs(), rt::Variant("Letters"))->FormDefs(), rt::Variant("Letter")));
    letter->SetIndexValue("Sender", "Ann");
    itemAs<BatchDocument>(batch->Documents(), rt::Variant(1))->SetIndexValue("Vendor", "Acme");
    batches->UnlockBatch(batch, kBatchSuspended, kDispositionStay);

    w->SetActiveBatchInfo(name);
    w->ReleaseBatch(false);
    const std::string journal = scriptJournal();
    auto count = [&](const std::string& what) { return occurrences(journal, what); };
    EXPECT_EQ(count("release "), 3u) << journal;
    EXPECT_EQ(count("open"), keepOpen ? 2u : 3u) << journal;
    EXPECT_EQ(count("close"), count("open")) << journal;
    EXPECT_EQ(placeOf(name).first, 0) << "the released batch is deleted";
    EXPECT_FALSE(w->IsCached(name));
  }
}

// A released batch that is not kept gives way to the first batch its class has
// left; with none left the released one stays the active batch.
TEST_F(WrapperTest, ABatchReleasedWithoutKeepingGivesWayToTheFirstBatchOfItsClass) {
  auto w = wrapper();
  const std::string first = w->CreateNewScanBatch(1, 1);
  const std::string second = w->CreateNewScanBatch(1, 1);
  const std::string third = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(second);
  w->ReleaseBatch(false);
  EXPECT_EQ(placeOf(second).first, 0);
  EXPECT_EQ(w->ActiveBatchInfo->get_Name(), first);
  w->ReleaseBatch(false);
  EXPECT_EQ(w->ActiveBatchInfo->get_Name(), third);
  const auto last = w->ActiveBatchInfo;
  w->ReleaseBatch(false);
  EXPECT_EQ(placeOf(third).first, 0);
  EXPECT_EQ(w->ActiveBatchInfo.get(), last.get());
}

TEST_F(WrapperTest, TheReleaseScriptSeesEachDocumentsValuesAndFiles) {
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(2, 3);
  auto batches = w->batchDatabase();
  auto batch = batches->LockBatch(batches->FindBatch(name), kProcessRelease);
  batch->SetBatchField("Region", "North");
  itemAs<BatchDocument>(batch->Documents(), rt::Variant(2))->SetIndexValue("Vendor", "Acme");
  batches->UnlockBatch(batch, kBatchSuspended, kDispositionStay);
  auto docIds = database().query("SELECT d.id FROM documents d JOIN batches b ON b.id=d.batch_id WHERE b.name=? "
                                 "ORDER BY d.number",
                                 {name});
  ASSERT_EQ(docIds.size(), 2u);

  w->SetActiveBatchInfo(name);
  w->ReleaseBatch(true);
  for (int i = 0; i < 2; ++i) {
    const std::string id = dbText(docIds[static_cast<size_t>(i)][0]);
    EXPECT_EQ(fileText(out_ + "/" + id + ".txt"),
              std::string("Vendor=") + (i == 1 ? "Acme" : "") + "\nRegion=North\nBatch=" + name +
                  "\nNumber=" + std::to_string(i + 1) + "\nfile=1.tif\nfile=2.tif\nfile=3.tif\n");
    char folder[16];
    std::snprintf(folder, sizeof folder, "%08X", static_cast<unsigned>(std::stoul(id)));
    EXPECT_EQ(fileText(out_ + "/" + folder + "/1.tif"), sampleA_);
    EXPECT_EQ(fileText(out_ + "/" + folder + "/3.tif"), sampleD_);
  }
  // Kept: unlocked, suspended, still cached as it was.
  EXPECT_EQ(placeOf(name), std::make_pair(int64_t{kProcessRelease}, int64_t{kBatchSuspended}));
  EXPECT_FALSE(lockedByAnyone(name));
}

TEST_F(WrapperTest, AScriptFailingOnTheSecondDocumentLeavesTheFirstReleasedAndNothingLocked) {
  auto w = wrapper();
  w->ActiveBatchDef->put_KeepReleaseScriptOpen(true);
  const std::string name = w->CreateNewScanBatch(3, 1);
  auto batches = w->batchDatabase();
  auto batch = batches->LockBatch(batches->FindBatch(name), kProcessRelease);
  itemAs<BatchDocument>(batch->Documents(), rt::Variant(2))->SetIndexValue("Vendor", "FAIL");
  batches->UnlockBatch(batch, kBatchSuspended, kDispositionStay);
  w->SetActiveBatchInfo(name);
  takeLog();
  EXPECT_EQ(raisedError([&] { w->ReleaseBatch(false); }),
            (Raised{-1, "ReleaseBatch", "RunReleaseScript returned 3"}));
  const std::string journal = scriptJournal();
  EXPECT_EQ(journal.substr(0, 13), "open\nrelease ");
  EXPECT_NE(journal.find("fail "), std::string::npos);
  EXPECT_EQ(journal.substr(journal.size() - 6), "close\n");
  EXPECT_EQ(takeLastLine(), "Closing Script");
  EXPECT_EQ(placeOf(name), std::make_pair(int64_t{kProcessRelease}, int64_t{kBatchSuspended}));
  EXPECT_FALSE(lockedByAnyone(name));
}

// Each operation names the batch and the process (and computer) that holds it, so
// the person knows what to close.
TEST_F(WrapperTest, ABatchLockedByAnotherProcessIsReportedByEveryOperation) {
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(name);
  auto info = w->ActiveBatchInfo;
  LockHolder other(files_.path, name);
  ASSERT_TRUE(other.locked());
  const std::string refused = "Could not lock batch '" + name + "': it is held by " + other.described();
  takeLog();
  EXPECT_EQ(raisedError([&] { w->ChangeBatchState(kBatchReady); }), (Raised{-1, "ChangeBatchState", refused}));
  EXPECT_EQ(takeLastLine(), "ERROR: Could not lock batch");
  EXPECT_EQ(raisedError([&] { w->ReleaseBatch(false); }), (Raised{-1, "ReleaseBatch", refused}));
  EXPECT_EQ(raisedError([&] { w->GetCachedFormKeys(info, w->ActiveBatchDef); }),
            (Raised{-1, "Could not lock batch to add node", refused}));
  EXPECT_EQ(raisedError([&] { w->DeleteBatch(); }), (Raised{-1, "DeleteBatch", refused}));
  EXPECT_EQ(placeOf(name), std::make_pair(int64_t{kProcessRelease}, int64_t{kBatchSuspended}));
}

TEST_F(WrapperTest, ABatchLockedByAnotherConnectionOfThisProgramSaysSo) {
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(name);
  auto mine = otherConnection();
  auto held = mine->LockBatch(mine->FindBatch(name), kProcessRelease);
  ASSERT_TRUE(held);
  EXPECT_EQ(raisedError([&] { w->DeleteBatch(); }),
            (Raised{-1, "DeleteBatch", "Could not lock batch '" + name + "': it is held by this program"}));
  mine->UnlockBatch(held, kBatchSuspended, kDispositionStay);
}

TEST_F(WrapperTest, DeleteBatchRemovesTheBatchAndEndsQuietlyWhenItIsAlreadyGone) {
  auto w = wrapper();
  const std::string first = w->CreateNewScanBatch(1, 1);
  const std::string second = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(first);
  takeLog();
  w->DeleteBatch();
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Deleting batch", "Batch deleted"}));
  EXPECT_EQ(placeOf(first).first, 0);
  EXPECT_EQ(w->ActiveBatchInfo->get_Name(), second);

  // Deleted by another user meanwhile: the database says 0x8004035C, the wrapper is content.
  auto other = otherConnection();
  other->DeleteBatch(other->LockBatch(other->FindBatch(second), kProcessRelease), kDeleteByUser);
  EXPECT_EQ(raisedError([&] { w->DeleteBatch(); }), Raised{});
  w->ActiveBatchInfo = nullptr;
  EXPECT_EQ(raisedError([&] { w->DeleteBatch(); }), (Raised{-1, "DeleteBatch", "No active batch to delete"}));
}

// A document class that two batch classes share has a release setup in each; a
// batch releases its documents only through the setups of its own batch class.
TEST_F(WrapperTest, ASharedDocumentClassReleasesOnlyThroughTheSetupOfTheBatchsOwnClass) {
  {
    CaptureDbSeed seed(files_.path);
    seed.database().run(
        "INSERT INTO batch_class_docs(batch_class_id, doc_class_id) SELECT b.id, d.id FROM batch_classes b, "
        "doc_classes d WHERE b.name='Transfers' AND d.name='Invoices'");
    seed.addReleaseSetup({"Transfers", "Invoices", "Recording", "Transfer out", "", {{"OutputFolder", out_}}, {}});
  }
  for (bool keepOpen : {true, false}) {
    SCOPED_TRACE(keepOpen ? "script kept open" : "script opened per document");
    rt::callMethod(scriptJournalObject(), "Clear");
    auto w = wrapper();
    w->ActiveBatchDef->put_KeepReleaseScriptOpen(keepOpen);
    const std::string name = w->CreateNewScanBatch(2, 1);
    w->SetActiveBatchInfo(name);
    w->ReleaseBatch(false);
    const std::string journal = scriptJournal();
    auto count = [&](const std::string& what) { return occurrences(journal, what); };
    EXPECT_EQ(count("release "), 2u) << journal;
    EXPECT_EQ(count("open"), keepOpen ? 1u : 2u) << journal;
  }
}

// A release says each step as it takes it; a batch kept after its release keeps
// its cached form keys, one released away loses them.
TEST_F(WrapperTest, AReleaseWritesItsStepsAndAKeptBatchStaysCached) {
  auto w = wrapper();
  w->ActiveBatchDef->put_KeepReleaseScriptOpen(true);
  const std::string name = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(name);
  auto keys = w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef);
  takeLog();
  w->ReleaseBatch(true);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"BatchInfo:" + name, "Getting document", "Opening Script",
                                                 "Document Def:Invoices", "Running Script (releasing a DOC)",
                                                 "Closing Script", "Unlocking batch"}));
  EXPECT_TRUE(w->IsCached(name));
  EXPECT_EQ(w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef).get(), keys.get());

  w->ReleaseBatch(false);
  EXPECT_EQ(takeLastLine(), "Deleting batch");
  EXPECT_FALSE(w->IsCached(name));
  EXPECT_EQ(placeOf(name).first, 0);
}

// A delete drops the batch's cached form keys before it takes the lock: a batch
// held elsewhere is refused and read afresh at the next tree build.
TEST_F(WrapperTest, ADeleteRefusedByTheLockStillDropsTheCachedKeys) {
  auto w = wrapper();
  const std::string name = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(name);
  w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef);
  ASSERT_TRUE(w->IsCached(name));
  LockHolder other(files_.path, name);
  ASSERT_TRUE(other.locked());
  takeLog();
  EXPECT_EQ(raisedError([&] { w->DeleteBatch(); }),
            (Raised{-1, "DeleteBatch", "Could not lock batch '" + name + "': it is held by " + other.described()}));
  EXPECT_FALSE(w->IsCached(name));
  EXPECT_EQ(takeLog(), std::vector<std::string>{});
  EXPECT_EQ(placeOf(name).first, kProcessRelease);
}

// A document class without release setups releases nothing: the batch is deleted,
// or unlocked and kept when asked; a batch without documents is cached empty.
TEST_F(WrapperTest, ABatchOfAClassWithoutSetupsIsReleasedWithoutAScript) {
  database().run("DELETE FROM release_setups WHERE name='Letters out'");
  auto w = wrapper();
  w->SetActiveDocDef("Letters");
  w->SetActiveFormDef("Letter");
  const std::string kept = w->CreateNewScanBatch(1, 1);
  w->SetActiveBatchInfo(kept);
  takeLog();
  w->ReleaseBatch(true);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"BatchInfo:" + kept, "Getting document", "Opening Script",
                                                 "Unlocking batch"}));
  EXPECT_EQ(placeOf(kept).second, kBatchSuspended);
  EXPECT_FALSE(lockedByAnyone(kept));
  w->ReleaseBatch(false);
  EXPECT_EQ(takeLastLine(), "Deleting batch");
  EXPECT_EQ(placeOf(kept).first, 0);
  EXPECT_EQ(scriptJournal(), "");

  const std::string empty = w->CreateNewScanBatch(0, 0);
  w->SetActiveBatchInfo(empty);
  EXPECT_EQ(w->GetCachedFormKeys(w->ActiveBatchInfo, w->ActiveBatchDef)->Count(), 0);
  EXPECT_TRUE(w->IsCached(empty));
}

}  // namespace
}  // namespace zud::testing

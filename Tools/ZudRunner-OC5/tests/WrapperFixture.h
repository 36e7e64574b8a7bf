// A seeded capture database for the wrapper's tests: the batch class "Accounts"
// (Invoices and Letters, queues 1, 7, 8), "Transfers" (queues 1, 2, 7) and
// "Drafts" (queues 1, 2: no release queue), "Empty" without document classes; a
// recording release script set up for Invoices and Letters; a folder of sample
// files; the wrapper's log lines; and the script's journal. LockHolder: another
// process holding a batch's lock.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/OrvaneCapture/tests/CaptureDbFixture.h"
#include "Platform/OrvaneCapture/tests/Raised.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/tests/RaisedError.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud::testing {

using namespace orvane;
using namespace orvane::testing;

inline constexpr const char* kRecordingProgId = "OrvaneTest.RecordingScript";

inline rt::Object* scriptJournalObject() {
  static rt::Ref<rt::Object> journal = rt::CreateObject("OrvaneTest.ScriptJournal");
  return journal.get();
}
inline std::string scriptJournal() { return rt::CStr(rt::getProperty(scriptJournalObject(), "Text")); }

// The error a call raises (number, source, description); number 0 when none.
using rt::test::Raised;
template <class F>
Raised raisedError(F&& call) {
  return rt::test::raisedWhole(std::forward<F>(call));
}

// Another process that holds the lock of a batch until it is let go.
class LockHolder {
 public:
  LockHolder(const std::string& dbPath, const std::string& batch, int32_t process = kProcessRelease) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    child_ = fork();
    if (child_ == 0) {
      char c = 0;
      int code = 1;
      try {
        auto db = loggedIn(dbPath)->OpenBatchDatabase();
        auto held = db->LockBatch(db->FindBatch(batch), process);
        c = held ? 'L' : 'N';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(release[0], &c, 1) < 0) _exit(2);
        if (held) db->UnlockBatch(held, kBatchSuspended, kDispositionStay);
        code = 0;
      } catch (...) {
      }
      _exit(code);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    locked_ = read(ready[0], &c, 1) == 1 && c == 'L';
    close(ready[0]);
    release_ = release[1];
  }
  ~LockHolder() {
    char c = 'x';
    if (write(release_, &c, 1) != 1) {
    }
    close(release_);
    int status = 0;
    waitpid(child_, &status, 0);
  }
  bool locked() const { return locked_; }
  // How the lock names this holder to a person.
  std::string described() const {
    return "process " + std::to_string(child_) + " on computer " + sys::computerName();
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

class WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::callMethod(scriptJournalObject(), "Clear");
    seedDefault(files_.path);
    CaptureDbSeed seed(files_.path);
    // A queue after the release queue shows a batch wrongly handed on from there.
    seed.database().run("INSERT INTO queues(batch_class_id, process_id) SELECT id, 8 FROM batch_classes WHERE name='Accounts'");
    SeedBatchClass transfers{"Transfers", "", {{"Transfer", {"Transfer Form"}, {"Account"}}}, {}, {1, 2, 7}};
    seed.addBatchClass(transfers);
    SeedBatchClass drafts{"Drafts", "", {{"Draft", {"Draft Form"}, {}}}, {}, {1, 2}};
    seed.addBatchClass(drafts);
    SeedBatchClass empty{"Empty", "", {}, {}, {1, 7}};
    seed.addBatchClass(empty);
    SeedReleaseScript recording{"Recording"};
    recording.progId = kRecordingProgId;
    seed.addReleaseScript(recording);
    SeedReleaseScript broken{"Broken"};
    broken.progId = "OrvaneTest.NoSuchScript";
    seed.addReleaseScript(broken);
    seed.addReleaseSetup({"Accounts", "Invoices", "Recording", "", "",
                          {{"OutputFolder", out_}, {"FailWhenValue", "FAIL"}},
                          {{"Vendor", 0, "Vendor"}, {"Region", 3, "Region"}, {"Batch Name", 2, "Batch"},
                           {"Document Number", 2, "Number"}}});
    seed.addReleaseSetup({"Accounts", "Letters", "Recording", "Letters out", "", {{"OutputFolder", out_}},
                          {{"Sender", 0, "Sender"}}});
    seed.addReleaseSetup({"Transfers", "Transfer", "Recording", "", "", {{"OutputFolder", out_}}, {}});

    sys::createFolders(samples_);
    sys::createFolders(out_);
    sys::writeFile(samples_ + "/a.b.tif", sampleA_);
    sys::writeFile(samples_ + "/c.tif", sampleC_);
    sys::writeFile(samples_ + "/d.jpg", sampleD_);
    sys::writeFile(samples_ + "/h.tif", "hidden");
    sys::setAttributes(samples_ + "/h.tif", sys::attr::Hidden);
  }

  rt::Ref<clsOrvaneWrapper> wrapper() {
    auto w = clsOrvaneWrapper::create({kUser, kPassword}, files_.path);
    w->Log.connect([this](const std::string& line) { log_.push_back(line); });
    w->ImagesPath = samples_;
    return w;
  }
  // A new batch of `documents` documents of the form type in the release queue of Accounts.
  static std::string sampleBatch(clsOrvaneWrapper& w, int16_t documents, const std::string& form = "Invoice Form",
                                 const std::string& doc = "Invoices") {
    w.SetActiveBatchDef("Accounts");
    w.SetActiveDocDef(doc);
    w.SetActiveFormDef(form);
    return w.CreateNewScanBatch(documents, 1);
  }
  // Another connection to the database, as another user's tool would have.
  rt::Ref<BatchDatabase> otherConnection() { return loggedIn(files_.path)->OpenBatchDatabase(); }
  CaptureDb& database() {
    if (!db_) db_ = std::make_unique<CaptureDb>(files_.path);
    return *db_;
  }
  // The batch's queue and state, or (0, 0) when it is gone.
  std::pair<int64_t, int64_t> placeOf(const std::string& batch) {
    auto rows = database().query("SELECT process_id, state FROM batches WHERE name=?", {batch});
    if (rows.empty()) return {0, 0};
    return {dbInt(rows[0][0]), dbInt(rows[0][1])};
  }
  bool lockedByAnyone(const std::string& batch) {
    return !database().query("SELECT 1 FROM batches WHERE name=? AND locked_by IS NOT NULL", {batch}).empty();
  }
  std::vector<std::string> takeLog() { return std::exchange(log_, {}); }
  // The last line written since the log was last taken; "<no line>" when none was.
  std::string takeLastLine() {
    std::vector<std::string> lines = takeLog();
    return lines.empty() ? "<no line>" : lines.back();
  }

  // Small page images, each told apart by its width.
  static std::string samplePage(int width, bool jpeg) {
    img::Raster page;
    page.width = width;
    page.height = 16;
    page.data.assign(page.rowBytes() * 16, '\x80');
    return jpeg ? img::writeJpeg(page) : img::writeTiffG4({page});
  }

  CaptureDbFiles files_;
  std::string samples_ = files_.folder + "/samples";
  const std::string sampleA_ = samplePage(16, false);
  const std::string sampleC_ = samplePage(24, false);
  const std::string sampleD_ = samplePage(32, true);
  std::string out_ = files_.folder + "/out";
  std::vector<std::string> log_;
  std::unique_ptr<CaptureDb> db_;
};

}  // namespace zud::testing

// The runner's start on the database files a person may have: a file that is no
// capture database is reported (naming it) before any login dialog, and left as
// it was; a first start that cannot make the sample content leaves no database
// behind that a later start would take, and says which path was in the way.
#include "Tools/ZudRunner-OC5/RunnerStart.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "Platform/Forms/Label.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/System/DialogService.h"
#include "Tools/ZudRunner-OC5/RunnerFirstStart.h"
#include "Tools/ZudRunner-OC5/tests/WrapperFixture.h"

namespace zud::testing {
namespace {

constexpr const char* kApp = "ZudRunnerStartTest";

class RunnerStartTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (main_->loaded()) forms::Unload(*main_, forms::unloadMode::AppWindows);
    if (main_->splash().loaded()) forms::Unload(main_->splash());
  }
  Raised start() {
    return raisedError([&] { startRunner(kApp, files_.path, *main_); });
  }

  forms::ScriptedUser user_;  // a window or box with no step left fails the test
  CaptureDbFiles files_;
  rt::Ref<frmMain> main_ = rt::make<frmMain>(kApp, [] { return rt::Ref<clsOrvaneWrapper>(); });
};

TEST_F(RunnerStartTest, AFileThatIsNoCaptureDatabaseIsReportedBeforeAnyLoginAndKeptAsItWas) {
  const std::string letter = "Dear customer,\nthis is a letter, not a database.\n";
  sys::writeFile(files_.path, letter);
  EXPECT_EQ(start(), (Raised{static_cast<int32_t>(0x80043010u), "OrvDB",
                             "Capture database: the file " + files_.path +
                                 " is not a capture database (file is not a database)"}));
  EXPECT_TRUE(user_.requests().empty());  // no question, no login dialog
  EXPECT_FALSE(main_->splash().Visible());
  EXPECT_EQ(sys::readFile(files_.path), letter);
}

// A capture database damaged inside (its mark intact): the login dialog shows the
// database's error naming the file, and Cancel ends the start with that error,
// which the program reports and ends on with a failure code.
TEST_F(RunnerStartTest, ADamagedDatabaseShowsItsErrorInTheLoginDialogAndCancelRaisesIt) {
  seedDefault(files_.path);
  {
    std::fstream file(files_.path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);  // the second page: the table of users
    const std::string garbage(4096, '\xFF');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  const std::string expected =
      "Capture database " + files_.path + ": a statement failed (database disk image is malformed)";
  std::string status;
  user_.typeInto("txtUsername", kUser)
      .typeInto("txtPassword", kPassword)
      .clickOn("cmdOK")
      .inModal([&](forms::Form& dialog) { status = dialog.control<forms::Label>("lblStatus").Caption(); })
      .clickOn("cmdCancel");
  EXPECT_EQ(start(), (Raised{static_cast<int32_t>(0x80043010u), "OrvDB", expected}));
  EXPECT_EQ(status, expected);
  user_.expectDone();
}

TEST_F(RunnerStartTest, AFirstStartThatCannotMakeTheSampleContentLeavesNoDatabase) {
  const std::string released = sampleReleaseFolder(files_.path);
  sys::writeFile(released, "a plain file where the release folder goes");
  user_.answerMessageBox(sys::mb::Yes)
      .typeInto("txtUsername", "owner")
      .typeInto("txtPassword", "first entry")
      .clickOn("cmdOK");
  const Raised raised = start();
  EXPECT_EQ(raised.description, "The capture database " + files_.path +
                                    " was not created. Cannot make the release folder " + released +
                                    ": Path/File access error");
  user_.expectDone();
  EXPECT_FALSE(sys::fileExists(files_.path));
  EXPECT_EQ(sys::listFolder(files_.folder).size(), 1u);  // the plain file only
  // The next start asks again, as for a database that was never made.
  user_.answerMessageBox(sys::mb::No);
  EXPECT_EQ(start().number, 0);
  user_.expectDone();
}

// A first start killed while it made the database left its new file and journal;
// the next start answered No removes them (their process has ended) and keeps
// those of a start still running.
TEST_F(RunnerStartTest, AFirstStartAnsweredNoRemovesWhatAKilledOneLeft) {
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string killed = files_.path + ".new-" + std::to_string(ended) + "-2718281828";
  const std::string running = files_.path + ".new-" + std::to_string(::getpid()) + "-31415";
  for (const std::string& f : {killed, killed + "-journal", running, running + "-journal"}) sys::writeFile(f, "half made");
  user_.answerMessageBox(sys::mb::No);
  EXPECT_EQ(start().number, 0);
  user_.expectDone();
  EXPECT_FALSE(sys::fileExists(killed));
  EXPECT_FALSE(sys::fileExists(killed + "-journal"));
  EXPECT_EQ(sys::readFile(running), "half made");
  EXPECT_EQ(sys::readFile(running + "-journal"), "half made");
  EXPECT_FALSE(sys::fileExists(files_.path));
}

// QOR_CAPTURE_DB naming a folder: said at once, before any question, and nothing
// is made (no database, no release folder beside it).
TEST_F(RunnerStartTest, AFolderAtTheDatabasePathIsReportedAtOnceAndNothingIsMade) {
  sys::createFolders(files_.path);
  EXPECT_EQ(start(), (Raised{static_cast<int32_t>(0x80043010u), "OrvDB",
                             "Capture database: " + files_.path + " is a folder, not a database file"}));
  EXPECT_TRUE(user_.requests().empty());
  EXPECT_FALSE(main_->splash().Visible());
  EXPECT_EQ(sys::listFolder(files_.folder).size(), 1u);
  EXPECT_TRUE(sys::listFolder(files_.path).empty());
}

}  // namespace
}  // namespace zud::testing

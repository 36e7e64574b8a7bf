// The runner's whole road on its own first-start content, as a person travels it:
// Import... on a form type with the dialog's defaults (the pack's sample pages,
// moved to release), Release on the new batch's document through "PDF Release"
// (the sample PDF release script, engine 2), and a PDF of every sample page where
// the release setup says; the batch deleted, the next batch's PDF lies beside the
// first. The engines' pauses run on the virtual clock.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/Runtime/tests/ProcessLocale.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/QORBatchViewer.h"
#include "Tools/ZudRunner-OC5/RunnerStart.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/RunnerFirstStart.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"
#include "Tools/ZudRunner-OC5/frmImport.h"

namespace zud::testing {
namespace {

using ::testing::ElementsAre;

// The runner's first-start content in a fresh database, the batch viewer on a host
// form, a scripted user and the viewer's errors; the engines' pauses run on the
// virtual clock.
class SampleRoad : public ::testing::Test {
 protected:
  SampleRoad() {
    clock->setAutoAdvance(true);
    // No capture product installed: the release finds stitch.exe beside the program.
    orvane::CaptureDbSeed(db).addUser("admin", "made-for-this-test");
    addSampleContent(db);
    w = clsOrvaneWrapper::create({"admin", "made-for-this-test"}, db);
  }
  ~SampleRoad() override {
    if (host->loaded()) forms::Unload(*host);
  }
  void showViewer() {
    viewer = &forms::siteUserControl<QORBatchViewer>(*host, "viewer");
    viewer->wrapperSource = [this] { return w; };
    viewer->Error = [this](int32_t code, const std::string& msg) {
      errors.push_back(std::to_string(code) + " : " + msg);
    };
    viewer->Move(0, 0, 6000, 6000);
    host->Show();
  }
  void rightClick(const std::string& key) {
    forms::TreeNode* n = viewer->tvUpgrade.Nodes().find(key);
    ASSERT_NE(n, nullptr) << key;
    viewer->tvUpgrade.userClickNode(*n, forms::button::Right);
  }
  // Import... with the dialog as it comes up: 1 document of the 6 sample files, moved
  // to release. The key of its node.
  std::string importOneDocument() {
    user.choosePopupItem("Import...").clickOn("cmdOk");
    rightClick(kFormKey);
    forms::TreeNode* form = viewer->tvUpgrade.Nodes().find(kFormKey);
    EXPECT_EQ(form->Children(), 1);
    return form->Children() > 0 ? form->children()[0]->Key() : std::string();
  }
  std::vector<std::string> pdfsReleased() {
    std::vector<std::string> pdfs;
    if (!sys::folderExists(sampleReleaseFolder(db))) return pdfs;
    for (const sys::DirEntry& e : sys::listFolder(sampleReleaseFolder(db), "*.pdf")) pdfs.push_back(e.name);
    return pdfs;
  }

  static constexpr const char* kFormKey = "DOC_KEY::Sample Documents:Invoices:Invoice Form";
  std::shared_ptr<sys::VirtualClock> clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped{clock};
  std::string folder = sys::createWorkingFolder("road");
  std::string db = sys::joinPath(folder, "capture.db");
  rt::Ref<clsOrvaneWrapper> w;
  forms::ScriptedUser user;
  rt::Ref<forms::Form> host = rt::make<forms::Form>();
  QORBatchViewer* viewer = nullptr;
  std::vector<std::string> errors;
};

// Under the C locale and the locales people run the runner in (its window layer sets
// the process's locale from the environment): a decimal comma, a Turkish 'i'.
class SampleRoadUnderLocale : public SampleRoad, public ::testing::WithParamInterface<const char*> {};

TEST_P(SampleRoadUnderLocale, AnImportedSampleBatchReleasesThroughThePdfReleaseScriptToOnePdfOfEveryPage) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  rt::test::ProcessLocale locale(GetParam());
  ASSERT_TRUE(locale.active());
  showViewer();
  const std::string documentKey = importOneDocument();

  user.choosePopupItem("Release");
  rightClick(documentKey);
  user.expectDone();
  EXPECT_THAT(errors, ElementsAre());

  const std::vector<std::string> pdfs = pdfsReleased();
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = sys::joinPath(sampleReleaseFolder(db), pdfs[0]);
  EXPECT_EQ(folvex::test::runTool({"qpdf", "--check", pdf}).exitCode, 0);
  // 01, 02 and 04 are one page each, 05 three, the photos 03 and 06 one each.
  EXPECT_EQ(folvex::test::pdfInfo(pdf)["Pages"], "8");
  EXPECT_EQ(folvex::test::pdfInfo(pdf)["Page size"], "612 x 792 pts (letter)");

  // The released batch deleted, the next batch's document takes a new id: its PDF
  // lies beside the first one instead of replacing it.
  const std::string firstPdf = sys::readFile(pdf);
  const std::string batchName = documentKey.substr(0, documentKey.find('\0'));
  w->SetActiveBatchInfo(batchName);  // kept after its release (the menu's default)
  w->DeleteBatch();
  w->ImagesPath = defaultSamplesFolder();
  const std::string next = w->CreateNewScanBatch(1, 2);
  w->MoveToRelease(next);
  w->SetActiveBatchInfo(next);
  w->ReleaseBatch(false);
  EXPECT_EQ(sys::listFolder(sampleReleaseFolder(db), "*.pdf").size(), 2u);
  EXPECT_EQ(sys::readFile(pdf), firstPdf);
}

INSTANTIATE_TEST_SUITE_P(Locales, SampleRoadUnderLocale, ::testing::Values("C", "de_DE.UTF-8", "tr_TR.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 5);
                         });

// The same road with PDF release switched off in the setup and released batches not
// kept: the release is refused with the script's reason, no PDF is written and the
// batch stays.
TEST_F(SampleRoad, ABatchReleasedThroughASetupWithPdfReleaseOffStaysAndIsReported) {
  w->SetActiveBatchDef("Sample Documents");
  w->SetActiveDocDef("Invoices");
  w->ActiveReleaseSetup = w->ReleaseSetup();
  auto setup = w->CreateSetupDataObject();
  setup->CustomProperties()->Add("PDF Enabled", "False");
  setup->Commit();
  setup = nullptr;
  std::vector<std::string> log;
  w->Log.connect([&](const std::string& line) { log.push_back(line); });

  showViewer();
  const std::string documentKey = importOneDocument();
  user.choosePopupItem("Keep after release");  // off: a released batch would be deleted
  rightClick(documentKey);
  ASSERT_FALSE(viewer->mnuDocumentKeepAfterRelease.Checked());

  user.choosePopupItem("Release");
  rightClick(documentKey);
  user.expectDone();
  EXPECT_EQ(errors.size(), 1u);
  bool named = false;
  for (const std::string& line : log) named = named || line.find("PDF release is switched off") != std::string::npos;
  EXPECT_TRUE(named) << ::testing::PrintToString(log);
  EXPECT_THAT(pdfsReleased(), ElementsAre());
  viewer->Refresh(false);
  EXPECT_NE(viewer->tvUpgrade.Nodes().find(documentKey), nullptr) << "the batch is kept";
}

// An ordinary user, whose home is the only place it may write, starts the runner
// for the first time (Yes to the new database, the administrator's entry), imports
// the sample pages and releases them. The machine's settings lie in a folder of
// root's that others may read, as /etc is: they are read, never written, and the
// release still finds the merge program beside the runner. Run in a child that
// drops to a user id nobody has.
TEST(SampleRoadTest, AnOrdinaryUserStartsTheRunnerAndReleasesWithoutWritingTheMachinesSettings) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can drop to another user";
  constexpr uid_t kUid = 47011;
  ASSERT_EQ(getpwuid(kUid), nullptr) << "the user id is taken";
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);

  char machineTemplate[] = "/tmp/qor-machineXXXXXX";
  char homeTemplate[] = "/tmp/qor-homeXXXXXX";
  ASSERT_NE(mkdtemp(machineTemplate), nullptr);
  ASSERT_NE(mkdtemp(homeTemplate), nullptr);
  const std::string machine = machineTemplate, home = homeTemplate;
  ASSERT_EQ(chmod(machine.c_str(), 0755), 0);
  ASSERT_EQ(chown(home.c_str(), kUid, kUid), 0);
  const std::string machineFile = machine + "/machine.reg";
  const std::string db = home + "/capture.db";

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit codes tell the parent where the child stopped.
    if (setgroups(0, nullptr) != 0 || setgid(kUid) != 0 || setuid(kUid) != 0) _exit(20);
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"QOR_TEST_ROOT", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "QOR_REGISTRY_USER"}) unsetenv(name);
    setenv("QOR_REGISTRY_MACHINE", machineFile.c_str(), 1);
    int code = 21;
    try {
      forms::ScriptedUser person;
      person.answerMessageBox(sys::mb::Yes)
          .typeInto("txtUsername", "clerk")
          .typeInto("txtPassword", "chosen at the first start")
          .clickOn("cmdOK");
      auto main = rt::make<frmMain>("zudrunner", [] { return rt::Ref<clsOrvaneWrapper>(); });
      rt::Ref<clsOrvaneWrapper> w = startRunner("zudrunner", db, *main);
      code = 22;
      if (!w) _exit(code);
      w->ImagesPath = defaultSamplesFolder();
      const std::string batch = w->CreateNewScanBatch(1, 6);
      w->MoveToRelease(batch);
      w->SetActiveBatchInfo(batch);
      code = 23;
      w->ReleaseBatch(false);
      code = 24;
      if (sys::listFolder(sampleReleaseFolder(db), "*.pdf").size() != 1) _exit(code);
      code = 0;
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "child: %s\n", errorLine(e).c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(sys::fileExists(machineFile));
  EXPECT_TRUE(sys::listFolder(machine).empty());
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  std::filesystem::remove_all(machine, ignored);
}

// A letter page scanned at 100 dpi and brought as PNG keeps its size through the
// import, the export to Group 4 and the conversion: a letter page in the PDF.
TEST_F(SampleRoad, APngPageAtOneHundredDpiIsReleasedAtItsOwnSize) {
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  const std::string pages = sys::joinPath(folder, "pages");
  sys::createFolders(pages);
  sys::writeFile(sys::joinPath(pages, "letter.png"), folvex::samples::png({850, 1100, 100}));
  w->SetActiveBatchDef("Sample Documents");
  w->SetActiveDocDef("Invoices");
  w->SetActiveFormDef("Invoice Form");
  w->ImagesPath = pages;
  const std::string name = w->CreateNewScanBatch(1, 1);
  w->MoveToRelease(name);
  w->SetActiveBatchInfo(name);
  w->ReleaseBatch(false);

  const std::vector<std::string> pdfs = pdfsReleased();
  ASSERT_EQ(pdfs.size(), 1u);
  const auto info = folvex::test::pdfInfo(sys::joinPath(sampleReleaseFolder(db), pdfs[0]));
  EXPECT_EQ(info.at("Pages"), "1");
  EXPECT_EQ(info.at("Page size"), "612 x 792 pts (letter)");
}

}  // namespace
}  // namespace zud::testing

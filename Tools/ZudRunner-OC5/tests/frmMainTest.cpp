// The runner's main window and splash screen on a seeded database: the start with
// the splash, the tree filling the window, the menus, the closing question, the end
// on an empty database, the About box and the error box of the tree's Error event.
#include "Platform/Forms/MessageBoxForm.h"
#include "Platform/System/DialogService.h"
#include "Tools/ZudRunner-OC5/frmImport.h"
#include "Tools/ZudRunner-OC5/frmMain.h"
#include "Tools/ZudRunner-OC5/tests/ViewerFixture.h"

namespace zud::testing {
namespace {

using ::testing::ElementsAre;
using Request = forms::ScriptedUser::Request;

// Runs the main window against a wrapper made in SetUp, with a scripted user who answers its
// dialogs. start() loads the window, notes whether the splash is up, then shows the window; the
// program's end is replaced by a counter so that the test process survives. Answers and dialog
// steps must be queued before the action that opens the box, because that action returns only
// after the box is closed. SetUp removes the stored settings, on which the checks of default
// values depend, and TearDown closes whatever a test left open.
class MainWindowTest : public WrapperTest {
 protected:
  void SetUp() override {
    WrapperTest::SetUp();
    try {
      // Raises an error when nothing is stored yet. That is the state wanted here, so the error is
      // dropped.
      sys::DeleteSetting(kApp);
    } catch (const rt::Error&) {
    }
    w_ = wrapper();
  }
  void TearDown() override {
    if (!main_) return;
    if (main_->loaded()) {
      // A window that has not ended asks before it closes, so the Yes must be waiting. After an
      // end no question comes, and a queued answer would be left over.
      if (!main_->ended()) user_.answerMessageBox(sys::mb::Yes);
      forms::Unload(*main_);
    }
    if (main_->splash().loaded()) forms::Unload(main_->splash());
  }
  frmMain& start() {
    // The window gets a function that supplies the wrapper, not the wrapper itself.
    main_ = rt::make<frmMain>(kApp, [this] { return w_; });
    main_->endProgram = [this] { ++ends_; };
    forms::Load(*main_);
    // Between Load and Show is the only moment to see the splash, since it is hidden once Show has
    // returned.
    splashAfterLoad_ = main_->splash().Visible();
    main_->Show();
    return *main_;
  }
  // The message boxes, each as "style|title|text".
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& r : user_.requests(Request::MessageBox)) {
      out.push_back(std::to_string(r.style) + "|" + r.title + "|" + r.text);
    }
    return out;
  }

  static constexpr const char* kApp = "ZudRunnerMainTest";
  // Declared before the window, so it is destroyed after it: members go in reverse order.
  forms::ScriptedUser user_;
  rt::Ref<clsOrvaneWrapper> w_;
  rt::Ref<frmMain> main_;
  bool splashAfterLoad_ = false;
  int ends_ = 0;
};

TEST_F(MainWindowTest, StartsWithTheSplashAndShowsTheTreeFillingTheWindow) {
  frmMain& m = start();
  EXPECT_TRUE(splashAfterLoad_);
  EXPECT_FALSE(m.splash().Visible());
  EXPECT_EQ(m.Caption(), "ZUDRunner");
  EXPECT_EQ(m.mnuFile.Caption(), "&File");
  EXPECT_EQ(m.mnuFileRefresh.Caption(), "&Refresh");
  EXPECT_EQ(m.mnuFileExit.Caption(), "E&xit");
  EXPECT_EQ(m.mnuHelpAbout.Caption(), "&About...");
  EXPECT_EQ(m.splash().lblVersion.Caption(), "Version 5.0.4");
  EXPECT_EQ(m.splash().lblWarning.Caption(),
            "Attempting to cache all batches from the server database (takes a while...)");
  EXPECT_EQ(m.PelundraTest.NodeCount(), 16);
  EXPECT_EQ(m.PelundraTest.Width(), m.ScaleWidth());
  EXPECT_EQ(m.PelundraTest.Height(), m.ScaleHeight());
  EXPECT_FALSE(m.File.Visible());
  EXPECT_TRUE(boxes().empty());
  // Resizing must carry the tree along with the window's inner width.
  m.Move(0, 0, 9000, 9000);
  EXPECT_EQ(m.PelundraTest.Width(), m.ScaleWidth());
}

TEST_F(MainWindowTest, AnEmptyDatabaseEndsTheRunnerWithMessage94) {
  database().run("DELETE FROM batch_classes");
  // Queued before start(), because the box already appears while the window is starting.
  user_.answerMessageBox(sys::mb::OK);
  start();
  EXPECT_THAT(boxes(), ElementsAre("16|ZUDRunner|Cannot find any batch classes with associated document classes in the "
                                   "Orvane Capture 5.0 database.\n\r\n\rZUDRunner makes them at its first start: start it "
                                   "with QOR_CAPTURE_DB naming a database file that does not exist yet, and it offers to "
                                   "create that database with a sample batch class, its document classes, form types and "
                                   "release scripts. Their release setups can then be changed in the release-setup editor "
                                   "(zudviewer).\r\n\r\nZUDRunner will now be terminated."));
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(sys::GetSetting(kApp, "Import", "PageCount"), "6");  // the settings were saved
}

// Closing the message box activates the main window again, which must not show
// the message once more: with the forms' own message box and the runner's own end
// (every window hidden), the first OK ends the runner.
TEST_F(MainWindowTest, Message94ThroughTheRealMessageBoxEndsTheRunnerAtTheFirstOk) {
  database().run("DELETE FROM batch_classes");
  forms::FormDialogs formDialogs;
  // Puts the former dialog service back even when the test leaves early. It is declared after
  // formDialogs and so runs first, which keeps the global pointer from outliving its object.
  struct Restore {
    sys::DialogService* previous;
    ~Restore() { sys::setDialogs(previous); }
  } restore{&sys::dialogs()};
  sys::setDialogs(&formDialogs);
  int shown = 0;
  // Only one box is scripted and counted; a second showing of the message would find no step for
  // it.
  user_.inModal([&](forms::Form& box) {
        ++shown;
        EXPECT_EQ(box.typeName(), "MessageBoxForm");
      })
      .clickOn("cmdButton(0)");
  // Built without start(), which would replace endProgram by the counter. The runner's own end has
  // to run here to hide the windows.
  main_ = rt::make<frmMain>(kApp, [this] { return w_; });
  forms::Load(*main_);
  main_->Show();
  user_.expectDone();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(main_->ended());
  EXPECT_FALSE(main_->Visible());
  EXPECT_FALSE(main_->splash().Visible());
}

TEST_F(MainWindowTest, ExitAsksAndOnlyYesEndsTheRunner) {
  frmMain& m = start();
  // The No must keep the window open and the end count at 0. The menu and the window's close
  // button lead to the same question, hence two equal boxes.
  user_.answerMessageBox(sys::mb::No);
  user_.click(m.mnuFileExit);
  EXPECT_EQ(ends_, 0);
  EXPECT_TRUE(m.Visible());
  user_.answerMessageBox(sys::mb::Yes);
  user_.closeWindow(m);
  EXPECT_EQ(ends_, 1);
  EXPECT_THAT(boxes(), ElementsAre("4|ZUDRunner|Are you sure you want to quit?", "4|ZUDRunner|Are you sure you want to quit?"));
  EXPECT_EQ(sys::GetSetting(kApp, "Document", "KeepReleasedBatch"), "True");
}

TEST_F(MainWindowTest, ShuttingDownEndsWithoutAQuestion) {
  frmMain& m = start();
  // This unload mode stands for the system closing its applications. No answer is queued, so a
  // question would fail the test, yet the settings must still be saved.
  forms::Unload(m, forms::unloadMode::AppWindows);
  EXPECT_EQ(ends_, 1);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(sys::GetSetting(kApp, "Script", "AutoPublish"), "True");
}

TEST_F(MainWindowTest, AboutShowsTheSplashWithOkAndWithoutTheWarning) {
  frmMain& m = start();
  // Both start with the opposite of the expected value, so the test also fails if the modal step
  // never runs.
  bool warning = true, ok = false;
  user_.inModal([&](forms::Form& f) {
    auto& s = static_cast<frmSplash&>(f);
    warning = s.lblWarning.Visible();
    ok = s.cmdOk.Visible();
    user_.click(s.cmdOk);
  });
  user_.click(m.mnuHelpAbout);
  EXPECT_FALSE(warning);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(m.splash().Visible());
  EXPECT_EQ(ends_, 0);
  user_.expectDone();
}

TEST_F(MainWindowTest, TheTreesErrorsShowInTheCriticalBox) {
  frmMain& m = start();
  user_.answerMessageBox(sys::mb::OK);
  // Raises the event directly, without a real failure. The box joins number and description with "
  // : ".
  m.PelundraTest.Error(-1, "Could not publish (try publishing in Orvane Admin)");
  EXPECT_THAT(boxes(), ElementsAre("16|ZUDRunner|-1 : Could not publish (try publishing in Orvane Admin)"));
}

TEST_F(MainWindowTest, RefreshRebuildsAndTheHiddenFileListServesTheSamples) {
  frmMain& m = start();
  // The right click further down opens the popup menu and then the import dialog, so both steps
  // are queued first.
  user_.choosePopupItem("Import...").inModal([&](forms::Form& f) {
    static_cast<frmImport&>(f).txtImagesPath.setText(samples_);
    user_.click(*f.findControl("cmdOk"));
  });
  m.PelundraTest.tvUpgrade.userClickNode(*m.PelundraTest.tvUpgrade.Nodes().find("DOC_KEY::Accounts:Invoices:Credit Note"),
                                         forms::button::Right);
  EXPECT_EQ(m.File.Path(), samples_);
  EXPECT_EQ(m.File.ListCount(), 3);  // the hidden file is not listed
  user_.click(m.mnuFileRefresh);
  EXPECT_EQ(m.PelundraTest.tvUpgrade.SelectedItem(), nullptr);
  // A new start shows 16 nodes; the imported batch has to be there still after the rebuild.
  EXPECT_GT(m.PelundraTest.NodeCount(), 16);
  EXPECT_TRUE(boxes().empty()) << boxes().front();
}

TEST_F(MainWindowTest, EveryWindowTextComesFromTheStringTable) {
  frmMain& m = start();
  EXPECT_EQ(m.mnuHelp.Caption(), "&Help");
  const std::pair<forms::Label*, const char*> labels[] = {
      {&m.splash().lblProductName, "ZUDRunner"},
      {&m.splash().lblPlatform, "Windows 95/98/NT"},
      {&m.splash().lblCompanyProduct, "Qor Systems"},
      {&m.splash().lblCopyright, "Copyright (c) 2026 Qor Systems. All rights reserved."},
  };
  for (const auto& [label, caption] : labels) EXPECT_EQ(label->Caption(), caption) << label->Name();
}

// The settings of an earlier run are loaded before the tree is shown: the import
// dialog offers them and the two menu items carry their check marks.
TEST_F(MainWindowTest, SettingsStoredBeforeTheStartReachTheImportDialogAndTheCheckMarks) {
  // The values for PageCount, KeepReleasedBatch and AutoPublish differ from the defaults 6, True
  // and True that the other tests see saved, so settings that were not loaded would be noticed.
  sys::SaveSetting(kApp, "Import", "ImagesPath", "/stored samples");
  sys::SaveSetting(kApp, "Import", "DocumentCount", "3");
  sys::SaveSetting(kApp, "Import", "PageCount", "5");
  sys::SaveSetting(kApp, "Import", "AutoMove", "False");
  sys::SaveSetting(kApp, "Document", "KeepReleasedBatch", "False");
  sys::SaveSetting(kApp, "Script", "AutoPublish", "False");
  frmMain& m = start();
  // The dialog is a shared instance, so its values can be read without opening it.
  frmImport& d = frmImport::instance();
  EXPECT_EQ(d.ImagePath, "/stored samples");
  EXPECT_EQ(d.DocumentCount, 3);
  EXPECT_EQ(d.ImageCount, 5);
  EXPECT_FALSE(d.AutoMove);
  EXPECT_FALSE(m.PelundraTest.mnuDocumentKeepAfterRelease.Checked());
  EXPECT_FALSE(m.PelundraTest.mnuScriptAutoPublish.Checked());
}

}  // namespace
}  // namespace zud::testing

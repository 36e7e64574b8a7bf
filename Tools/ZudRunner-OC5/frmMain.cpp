/*
 * Builds the main window and carries it from start to end. The constructor wires every event;
 * loading the form fills the tree while the splash screen is up, and the first activation ends the
 * program if the tree stayed empty. Closing asks first, then goes to QuitProgram, which saves the
 * tree's settings once and calls endProgram. An rt::Error inside an event procedure ends in an
 * error box.
 */
#include "Tools/ZudRunner-OC5/frmMain.h"

#include "Platform/Forms/ModalDriver.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"

namespace zud {
namespace {

// How often the start lets pending window messages through, so that the splash
// screen is painted before the tree reads the database.
constexpr int kSplashPumps = 16;
constexpr int kStartPumps = 38;

void pump(int times) {
  for (int i = 0; i < times; ++i) forms::DoEvents();
}

}  // namespace

// Catches rt::Error alone; any other exception passes through to the caller.
template <class F>
void frmMain::guarded(F&& procedure) {
  try {
    procedure();
  } catch (const rt::Error& e) {
    showErrorBox(errorLine(e));
  }
}

frmMain::frmMain(std::string app, std::function<rt::Ref<clsOrvaneWrapper>()> wrapperSource)
    : PelundraTest(forms::siteUserControl<QORBatchViewer>(*this, "PelundraTest")),
      File(add<forms::FileListBox>("File")),
      mnuFile(add<forms::Menu>("mnuFile")),
      mnuFileRefresh(add<forms::Menu>("mnuFileRefresh", &mnuFile)),
      mnuFileExit(add<forms::Menu>("mnuFileExit", &mnuFile)),
      mnuHelp(add<forms::Menu>("mnuHelp")),
      mnuHelpAbout(add<forms::Menu>("mnuHelpAbout", &mnuHelp)),
      app_(std::move(app)),
      splash_(rt::make<frmSplash>()) {
  // Handed over as a function because main.cpp builds this window before startRunner has delivered
  // the wrapper: a call made here would still get null.
  PelundraTest.wrapperSource = [this, source = std::move(wrapperSource)] {
    rt::Ref<clsOrvaneWrapper> w = source();
    // The wrapper lists the sample files through this window's hidden file list.
    if (w) w->setSampleFileList(rt::Ref<forms::FileListBox>(&File));
    return w;
  };
  setCaption("frmMain");
  setClientSize(7200, 7800);
  setIcon(programIcon());
  File.setVisible(false);
  endProgram = [this] {
    splash_->Hide();
    Hide();
  };

  Load = [this] { guarded([this] { formLoad(); }); };
  Activate = [this] { guarded([this] { formActivate(); }); };
  Resize = [this] {
    guarded([this] {
      PelundraTest.Move(0, 0, ScaleWidth(), ScaleHeight());
    });
  };
  QueryUnload = [this](int16_t& cancel, int16_t mode) { queryUnload(cancel, mode); };
  mnuFileRefresh.Click = [this] { guarded([this] { PelundraTest.Refresh(true); }); };
  mnuFileExit.Click = [this] {
    // Not guarded, since a failed unload must still end the program after its message.
    try {
      forms::Unload(*this);
    } catch (const rt::Error& e) {
      showErrorBox(errorLine(e));
      QuitProgram();
    }
  };
  mnuHelpAbout.Click = [this] { guarded([this] { splash_->ShowAsAbout(); }); };
  PelundraTest.Error = [](int32_t lCode, const std::string& strMsg) {
    try {
      showErrorBox(std::to_string(lCode) + " : " + strMsg);
    } catch (const rt::Error& e) {
      showErrorBox(errorLine(e));
    }
  };
}

frmMain::~frmMain() = default;

void frmMain::formLoad() {
  setCaption(loadText(ui::ProgramTitle));
  mnuFile.setCaption(loadText(ui::MenuFile));
  mnuFileRefresh.setCaption(loadText(ui::MenuRefresh));
  mnuFileExit.setCaption(loadText(ui::MenuExit));
  mnuHelp.setCaption(loadText(ui::MenuHelp));
  mnuHelpAbout.setCaption(loadText(ui::MenuAbout));
  forms::Load(*splash_);
  splash_->Show();
  pump(kSplashPumps);
  PelundraTest.LoadState(app_);
  // An activation handled during the load hides the splash screen (formActivate), so it is shown
  // again.
  splash_->Show();
  splash_->Refresh();
  pump(kStartPumps);
}

void frmMain::formActivate() {
  if (splash_->Visible()) splash_->Hide();
  // Closing the message box activates this window again: the end is already on its way.
  if (ended_ || ending_) return;
  if (PelundraTest.NodeCount() <= 0) {
    // Set before the box opens: ended_ turns true only in QuitProgram, too late to stop a second
    // box.
    ending_ = true;
    showErrorBox(loadText(ui::NothingToShow));
    QuitProgram();
  }
}

// Asks only for the window's close command and an unload from code. Any answer but Yes cancels and
// changes nothing; if the question itself fails, the program ends all the same.
void frmMain::queryUnload(int16_t& cancel, int16_t mode) {
  if (ended_) return;
  try {
    if (mode == forms::unloadMode::FormControlMenu || mode == forms::unloadMode::FormCode) {
      if (sys::dialogs().messageBox(loadText(ui::QuitQuestion), sys::mb::YesNo, kFileDescription) != sys::mb::Yes) {
        cancel = 1;
        return;
      }
    }
  } catch (const rt::Error& e) {
    showErrorBox(errorLine(e));
  }
  QuitProgram();
}

void frmMain::QuitProgram() {
  if (ended_) return;
  // Set first, so an unload during the saving or hiding neither asks nor saves again.
  ended_ = true;
  try {
    PelundraTest.SaveState(app_);
  } catch (const rt::Error& e) {
    showErrorBox(errorLine(e));
  }
  if (endProgram) endProgram();
}

}  // namespace zud

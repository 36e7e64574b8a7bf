// zudrunner: the batch runner. Starts the Qt view, shows the splash screen, logs in
// through the login dialog and runs the main window on the capture database named
// by QOR_CAPTURE_DB (else the user's default one), offering sample content when
// that database does not exist yet.
#include "Platform/FormsQt/View.h"
#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/RunnerFirstStart.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/WrapperLogin.h"
#include "Tools/ZudRunner-OC5/frmMain.h"

int main(int argc, char** argv) {
  formsqt::startView(argc, argv);
  try {
    // The settings live under the program's executable name.
    const std::string app = sys::fileNameOf(sys::runningProgramPath());
    const std::string databasePath = orvane::captureDbPath();
    if (!zud::offerNewDatabase(databasePath)) return 0;
    // Without an installed capture product the PDF release merges with the pack's own stitch.exe.
    stitch::registerRunningProgramFolderIfMissing();
    rt::Ref<zud::clsOrvaneWrapper> wrapper;
    auto main = rt::make<zud::frmMain>(app, [&wrapper] { return wrapper; });
    forms::Load(*main);  // shows the splash screen
    try {
      wrapper = zud::loginWrapper(app, zud::kFileDescription, databasePath);
    } catch (const rt::Error& e) {
      main->splash().Hide();
      // The login dialog stays until the entry is accepted; its only failure is a cancel.
      if (e.number() == orvane::ORV_E_LOGIN_FAILED) return 0;
      zud::showErrorBox(zud::errorLine(e));
      return 1;
    }
    main->Show();
    return formsqt::runUntilClosed();
  } catch (const rt::Error& e) {
    zud::showErrorBox(zud::errorLine(e));
    return 1;
  }
}

// zudrunner: the batch runner. Starts the Qt view, shows the splash screen, logs in
// through the login dialog and runs the main window on the capture database named
// by QOR_CAPTURE_DB (else the user's default one), offering sample content when
// that database does not exist yet.
#include "Platform/FormsQt/View.h"
#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/RunnerStart.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/frmMain.h"

int main(int argc, char** argv) {
  formsqt::startView(argc, argv);
  try {
    // The settings live under the program's executable name.
    const std::string app = sys::fileNameOf(sys::runningProgramPath());
    const std::string databasePath = orvane::captureDbPath();
    rt::Ref<zud::clsOrvaneWrapper> wrapper;
    auto main = rt::make<zud::frmMain>(app, [&wrapper] { return wrapper; });
    wrapper = zud::startRunner(app, databasePath, *main);
    if (!wrapper) return 0;
    main->Show();
    return formsqt::runUntilClosed();
  } catch (const rt::Error& e) {
    zud::showErrorBox(zud::errorLine(e));
    return 1;
  }
}

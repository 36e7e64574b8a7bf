// zudviewer: the release-setup editor. Starts the Qt view, logs in through the
// login dialog on the capture database named by QOR_CAPTURE_DB (else the user's
// default one) and runs the main window. A missing database, a cancelled login
// and a failed start each end the program with a message that says so.
#include "Platform/FormsQt/View.h"
#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Tools/ZUDViewer-OC5/ZudViewerStrings.h"
#include "Tools/ZUDViewer-OC5/frmMain.h"
#include "Tools/ZudRunner-OC5/WrapperLogin.h"

namespace {

void tellAndEnd(const std::string& text) {
  sys::dialogs().messageBox(text, sys::mb::Critical, zudviewer::kFileDescription);
}

std::string withPath(std::string text, const std::string& path) {
  if (size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zudviewer;
  formsqt::startView(argc, argv);
  try {
    // The settings (the login's user name) live under the program's executable name.
    const std::string app = sys::fileNameOf(sys::runningProgramPath());
    const std::string databasePath = orvane::captureDbPath();
    if (!sys::fileExists(databasePath)) {
      tellAndEnd(withPath(loadText(ids::DatabaseMissing), databasePath));
      return 1;
    }
    rt::Ref<zud::clsOrvaneWrapper> wrapper;
    try {
      wrapper = zud::loginWrapper(app, kProgramTitle, databasePath);
    } catch (const rt::Error& e) {
      // The dialog stays until the database accepts the entry: its failure is a cancel.
      if (e.number() == orvane::ORV_E_LOGIN_FAILED) {
        tellAndEnd(loadText(ids::LoginCancelled));
        return 1;
      }
      throw;
    }
    auto main = rt::make<frmMain>([&wrapper] { return std::exchange(wrapper, nullptr); });
    forms::Load(*main);
    if (main->ended()) return 1;
    main->Show();
    return formsqt::runUntilClosed();
  } catch (const rt::Error& e) {
    tellAndEnd(loadText(ids::CannotStart) + std::to_string(e.number()) + ": " + e.description());
    return 1;
  }
}

// zudviewer: the release-setup editor. Starts the Qt view, logs in through the
// login dialog on the capture database named by QOR_CAPTURE_DB (else the user's
// default one) and runs the main window until it is closed.
#include "Platform/FormsQt/View.h"
#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Tools/ZUDViewer-OC5/EditorStart.h"

int main(int argc, char** argv) {
  formsqt::startView(argc, argv);
  // The settings (the login's user name) live under the program's executable name.
  rt::Ref<zudviewer::frmMain> main =
      zudviewer::startEditor(sys::fileNameOf(sys::runningProgramPath()), orvane::captureDbPath());
  if (!main) return 1;
  main->Show();
  return formsqt::runUntilClosed();
}

// How the editor starts: the capture database must exist, the person logs in
// through the login dialog, then the main window loads. Every way the start can
// fail ends with a message box that says why, never silently.
#pragma once

#include <string>

#include "Tools/ZUDViewer-OC5/frmMain.h"

namespace zudviewer {

// Loads the main window on the capture database at `databasePath` after a login
// (the user name kept under the settings of application `app`). Returns the loaded
// window, or null after a critical message box when the database does not exist,
// the login was cancelled, or the window could not start.
rt::Ref<frmMain> startEditor(const std::string& app, const std::string& databasePath);

}  // namespace zudviewer

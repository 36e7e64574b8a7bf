// The runner's start once the view runs: a missing capture database is offered with
// the sample content, the main window loads (its splash screen shows), and the person
// logs in, once: the administrator just chosen for a new database is logged in
// without the login dialog asking again.
#pragma once

#include <string>

#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"
#include "Tools/ZudRunner-OC5/frmMain.h"

namespace zud {

// The logged-in wrapper; null when the person declined the new database or cancelled
// the login (the splash screen is hidden again). Other failures are raised.
rt::Ref<clsOrvaneWrapper> startRunner(const std::string& app, const std::string& databasePath, frmMain& main);

}  // namespace zud

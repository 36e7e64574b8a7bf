// Pictures of the pack's windows for reviewers: a form drawn through the view into
// <dir>/<name>.png, with its window frame and caption bar, where dir is
// QOR_SCREENSHOT_DIR (else "screenshots" in the current folder).
//
// A component registers a small program with qor_add_screenshots (cmake/QorHelpers.cmake)
// that fills its sample forms and calls these; `make screenshots` runs them all.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace forms {
class Form;
}  // namespace forms

namespace formsqt {

// Starts the view for a screenshot program: on the offscreen platform unless
// QT_QPA_PLATFORM names another. With the argument --show the program runs on the
// display for a person instead: each window stays up until the person ends it, and
// nothing is saved (a reviewer uses the sample windows for real).
void startScreenshotView(int& argc, char** argv);
bool showingToPerson();

std::string screenshotDir();

// Shows the form (modeless, when it is not shown yet), brings its window in line and
// saves it. Raises 75 when the file cannot be written.
void saveScreenshot(forms::Form& form, const std::string& name);

// Saves the next modal window as it comes up (a modal form, a message box, an input
// box, the folder dialog), then lets `then` act in it; by default the window is
// closed as with its close box (a folder dialog is cancelled). For a folder dialog
// `then` receives null.
void captureNextModal(const std::string& name, std::function<void(forms::Form*)> then = {});

// Saves the next pop-up menu as it opens, then dismisses it. `open` names submenus
// to open in it first, one level after another, by their captions without "&"; the
// picture then shows the menu with those submenus open beside it.
void captureNextPopupMenu(const std::string& name, std::vector<std::string> open = {});

// Saves the form's window with the drop-down of its menu-bar title `title` (caption
// without "&") open under the bar, then closes the drop-down. The form is shown.
void saveMenuBarDropDown(forms::Form& form, const std::string& title, const std::string& name);

}  // namespace formsqt

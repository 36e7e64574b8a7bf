// The Qt view of the forms model: what a window program calls at its start, and the
// scoped view that tests and the screenshot tool run on their own application.
#pragma once

#include <string>

class QWidget;

namespace forms {
class Form;
class Control;
}  // namespace forms

namespace formsqt {

// Starts the view for a window program: a Qt application on the display, windows for
// every form from now on, and the services (message boxes, folder dialog, pop-up
// menus, screen metrics) answered through real windows. Without a display (no
// DISPLAY or WAYLAND_DISPLAY, and no QT_QPA_PLATFORM naming another platform), or
// when the display cannot be opened, it says so on standard error and ends the
// program with exit code 2.
void startView(int& argc, char** argv);
bool viewStarted();

// Runs the windows until no form is shown any more (a program whose first form is
// modeless); returns 0.
int runUntilClosed();

// The view on an application the caller made (tests; the screenshot tool). It ends
// with the object; the model's services return to what they were.
class View {
 public:
  View();
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
};

// Brings every window in line with the model now (the view does it whenever the
// thread pumps or Qt's loop goes idle).
void syncWindows();
// A form's window and a control's widget; null when it has none now.
QWidget* windowOf(forms::Form& form);
QWidget* widgetOf(forms::Control& control);

}  // namespace formsqt

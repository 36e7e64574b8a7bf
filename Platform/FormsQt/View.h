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

// Whether a program cannot work without windows (a window program) or only shows
// some while it works (a console program such as the demo: its status window).
enum class Display { Required, Optional };

// Starts the view for a program: a Qt application on the display, windows for every
// form from now on, and the services (message boxes, folder dialog, pop-up menus,
// screen metrics) answered through real windows. Without a display (no DISPLAY or
// WAYLAND_DISPLAY, and no QT_QPA_PLATFORM naming another platform) a window program
// is told so on standard error and ends with exit code 2, as it does when the display
// cannot be opened; a program whose display is optional goes on without windows.
void startView(int& argc, char** argv, Display need = Display::Required);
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

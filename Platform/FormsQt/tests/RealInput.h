// Real input for the view's tests: the test program runs on an X server of its own
// (Xvfb, started by its main before the Qt application, which then uses the xcb
// platform on it), and a test sends a person's mouse and keyboard through the
// server's XTEST extension, so events reach Qt exactly as a real device's do:
// the focus moves on a press as it would, and a press and release sent together
// are both queued before the application reads either.
//
// Every wait here is bounded on the real clock, for the X server's delivery only;
// the pack's own pauses still run on the virtual clock of the test.
#pragma once

#include <QPoint>
#include <functional>
#include <string>

class QWidget;

namespace formsqt::test {

// Whether the program runs on its own X server with XTEST; why not when it does not
// (Xvfb missing, the server did not come up): the tests skip with that reason.
bool realInputAvailable();
const std::string& realInputMissing();

// In a test: skips it, with the reason, when real input cannot be sent.
#define QOR_REQUIRE_REAL_INPUT()                                                              \
  do {                                                                                        \
    if (!::formsqt::test::realInputAvailable())                                               \
      GTEST_SKIP() << "no X server for real input: " << ::formsqt::test::realInputMissing(); \
  } while (0)

// A point inside a widget; a point outside its rectangle (the default) means its centre.
inline constexpr QPoint kCentre{-1, -1};

class RealInput {
 public:
  // Moves the pointer over the widget's point (its own coordinates).
  static void moveTo(QWidget& widget, QPoint at = kCentre);
  // Presses or releases a mouse button where the pointer is (1 left, 2 middle, 3 right).
  static void press(int button = 1);
  static void release(int button = 1);
  // A click as a slow hand makes it: the press, taken by the application, then the release.
  static void click(QWidget& widget, QPoint at = kCentre, int button = 1);
  // A normal quick click: press and release reach the application together, before it
  // has processed either.
  static void quickClick(QWidget& widget, QPoint at = kCentre, int button = 1);

  // A click at a point of the screen while the application is busy (in a handler that
  // has not returned): what the application asked of the server so far (a menu it
  // closed) is done first, then the pointer moves there and clicks; the application
  // reads none of it until it next takes events.
  static void queueClick(QPoint global, int button = 1);

  // A key by its X key symbol (XK_Tab, XK_Return, XK_a...): pressed, released.
  static void keyDown(unsigned long keysym);
  static void keyUp(unsigned long keysym);
  static void key(unsigned long keysym);
  // The same with modifier keys held (XK_Shift_L, XK_Control_L, XK_Alt_L ...).
  static void key(unsigned long keysym, std::initializer_list<unsigned long> held);
  // Types printable ASCII text, with Shift where a character needs it.
  static void type(const std::string& text);

  // Lets the application take everything sent so far: returns once Qt has read and
  // delivered it (false when that did not happen within the bound).
  static bool settle();
  // Runs the application (Qt's events and the thread's queue) until `done` holds;
  // false when `timeoutMs` of real time passed first.
  static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
  // Waits until the widget's window is on the screen and can take input.
  static bool waitShown(QWidget& widget);

  // The display the test program runs on (":N"); empty without one.
  static std::string display();
};

// The main of a real-input test program: starts the X server (and the window manager
// that QOR_REAL_INPUT_WM names, a program and its arguments; none by default), makes
// the Qt application on it and runs the tests; the server ends with the program.
int realInputMain(int argc, char** argv);

}  // namespace formsqt::test

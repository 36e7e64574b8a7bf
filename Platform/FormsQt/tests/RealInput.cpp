#include "Platform/FormsQt/tests/RealInput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Platform/Runtime/Apartment.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's and the test library's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace formsqt::test {
namespace {

// Bounds on the real clock for the X server alone (it starts in well under a second).
constexpr int kServerStartMs = 15000;
constexpr int kDeliveryMs = 5000;

struct Server {
  pid_t pid = -1;
  pid_t manager = -1;
  std::string managerHome;  // an empty home of its own: the person's settings stay out
  std::string display;
  std::string missing = "the X server was not started";
  Display* x = nullptr;      // the connection that sends the input
  Atom markAtom = 0;         // the type of the marks that tell when Qt has read the input
  unsigned long markWindow = 0;
  std::atomic<long> markSeen{0};
  long markSent = 0;
  // Mouse buttons pressed or released through XTEST, and those Qt has read. A window
  // manager that takes a press first (a click-to-focus grab) hands it on only when it
  // gets to it, after a mark sent behind it may already have come.
  int inputOpcode = -1;  // the XInput extension's, whose events Qt reads the mouse by
  long buttonsSent = 0;
  std::atomic<long> buttonsSeen{0};
};

Server& server() {
  static Server s;
  return s;
}

// Starts Xvfb on a free display: the server itself picks the number and writes it to
// a pipe once it accepts connections.
bool startServer() {
  Server& s = server();
  int fds[2];
  if (pipe(fds) != 0) {
    s.missing = "no pipe for the X server";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    s.missing = "Xvfb is not installed (" + std::string(std::strerror(rc)) + ")";
    return false;
  }
  s.pid = pid;
  std::string number;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    int left = kServerStartMs - static_cast<int>(waited.elapsed());
    pollfd p{fds[0], POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    s.missing = "Xvfb did not come up within " + std::to_string(kServerStartMs / 1000) + " s";
    return false;
  }
  s.display = ":" + number;
  s.x = XOpenDisplay(s.display.c_str());
  int event, error, major, minor;
  if (!s.x || !XTestQueryExtension(s.x, &event, &error, &major, &minor)) {
    s.missing = "the X server " + s.display + " has no XTEST extension";
    return false;
  }
  s.markAtom = XInternAtom(s.x, "QOR_REAL_INPUT_MARK", False);
  int firstEvent, firstError;
  if (!XQueryExtension(s.x, "XInputExtension", &s.inputOpcode, &firstEvent, &firstError)) s.inputOpcode = -1;
  return true;
}

// Whether a window manager runs on the display: only one client may redirect the
// root window's structure requests, so asking for it fails while a manager holds it.
bool managerRuns(Display* x) {
  static bool refused = false;
  refused = false;
  XSync(x, False);
  auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) refused = true;
    return 0;
  });
  XSelectInput(x, DefaultRootWindow(x), SubstructureRedirectMask);
  XSync(x, False);
  if (!refused) XSelectInput(x, DefaultRootWindow(x), NoEventMask);
  XSync(x, False);
  XSetErrorHandler(previous);
  return refused;
}

// Starts the window manager the run asks for (QOR_REAL_INPUT_WM: a program and its
// arguments, separated by blanks) and waits until it manages the screen.
bool startManager(const std::string& command) {
  Server& s = server();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The manager reads only the configuration its command names: its home is an empty
  // folder of its own, not the person's (whose dotfiles would change how it behaves).
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string home = (error ? std::filesystem::path("/tmp") : base) / "qor-wm-home.XXXXXX";
  if (!mkdtemp(home.data())) {
    s.missing = "no home folder for the window manager in " + home + ": " + std::strerror(errno);
    return false;
  }
  s.managerHome = home;
  std::vector<std::string> env{"DISPLAY=" + s.display, "HOME=" + home,
                               "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The program and its arguments, separated by blanks.
  std::vector<std::string> words;
  for (size_t at = 0; at < command.size();) {
    size_t end = command.find(' ', at);
    if (end == std::string::npos) end = command.size();
    if (end > at) words.push_back(command.substr(at, end - at));
    at = end + 1;
  }
  if (words.empty()) return true;
  const std::string program = words.front();
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int rc = posix_spawnp(&s.manager, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    s.manager = -1;
    s.missing = "the window manager " + program + " is not installed";
    return false;
  }
  QElapsedTimer waited;
  waited.start();
  while (!managerRuns(s.x)) {
    if (waited.elapsed() > kServerStartMs) {
      s.missing = "the window manager " + program + " did not start within " + std::to_string(kServerStartMs / 1000) + " s";
      return false;
    }
    usleep(20000);
  }
  return true;
}

void stopServer() {
  Server& s = server();
  if (s.manager > 0) {
    kill(s.manager, SIGTERM);
    waitpid(s.manager, nullptr, 0);
  }
  s.manager = -1;
  if (!s.managerHome.empty()) {
    std::error_code ignored;  // a leftover temporary folder is no failure of the tests
    std::filesystem::remove_all(s.managerHome, ignored);
  }
  s.managerHome.clear();
  if (s.x) XCloseDisplay(s.x);
  s.x = nullptr;
  if (s.pid > 0) {
    kill(s.pid, SIGTERM);
    waitpid(s.pid, nullptr, 0);
  }
  s.pid = -1;
}

// Sees every event Qt reads from the server; a mark sent after some input, once seen,
// tells that Qt has read that input (the server keeps the order of one client's events).
class MarkFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* e = static_cast<xcb_generic_event_t*>(message);
    Server& s = server();
    int kind = e->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) ++s.buttonsSeen;
    if (kind == XCB_GE_GENERIC) {
      auto* g = reinterpret_cast<xcb_ge_generic_event_t*>(e);
      constexpr int kPress = 4, kRelease = 5;  // XI_ButtonPress, XI_ButtonRelease
      // A press comes once from the master pointer and once from the device itself:
      // only the master's copy (its device other than its source) is counted. The
      // device is at byte 10; the source at byte 52 of the event as sent, 56 as xcb
      // keeps it (xcb puts the full sequence number in at byte 32).
      if (g->extension == s.inputOpcode && (g->event_type == kPress || g->event_type == kRelease)) {
        uint16_t device, source;
        std::memcpy(&device, reinterpret_cast<const char*>(e) + 10, sizeof device);
        std::memcpy(&source, reinterpret_cast<const char*>(e) + 56, sizeof source);
        if (device != source) ++s.buttonsSeen;
      }
    }
    if (kind != XCB_CLIENT_MESSAGE) return false;
    auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
    if (m->type != s.markAtom) return false;
    s.markSeen = m->data.data32[0];
    return true;
  }
};

void pumpOnce() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  rt::DoEvents();
}

unsigned long keycodeOf(unsigned long keysym) {
  return XKeysymToKeycode(server().x, static_cast<KeySym>(keysym));
}

void flush() { XSync(server().x, False); }

QPoint globalPoint(QWidget& widget, QPoint at) {
  if (!widget.rect().contains(at)) at = widget.rect().center();
  return widget.mapToGlobal(at);
}

}  // namespace

bool realInputAvailable() { return server().x != nullptr && server().markWindow != 0; }

const std::string& realInputMissing() { return server().missing; }

std::string RealInput::display() { return server().display; }

namespace {
// The deepest window of the server under the pointer.
unsigned long windowUnderPointer() {
  Display* x = server().x;
  Window w = DefaultRootWindow(x);
  for (;;) {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (!XQueryPointer(x, w, &root, &child, &rx, &ry, &wx, &wy, &mask) || child == 0) return w;
    w = child;
  }
}
}  // namespace

void RealInput::moveTo(QWidget& widget, QPoint at) {
  // The point is on the widget's window as the server stacks and places it (a window
  // manager may still be placing or raising it): move until the server agrees.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QPoint g = globalPoint(widget, at);
    XTestFakeMotionEvent(server().x, -1, g.x(), g.y(), CurrentTime);
    flush();
    settle();
    if (windowUnderPointer() == static_cast<unsigned long>(widget.window()->winId())) return;
    if (waited.elapsed() > kDeliveryMs) {
      ADD_FAILURE() << "the pointer does not reach " << widget.objectName().toStdString() << "'s window";
      return;
    }
    waitUntil([] { return false; }, 20);
  }
}

void RealInput::press(int button) {
  ++server().buttonsSent;
  XTestFakeButtonEvent(server().x, static_cast<unsigned>(button), True, CurrentTime);
  flush();
}

void RealInput::release(int button) {
  ++server().buttonsSent;
  XTestFakeButtonEvent(server().x, static_cast<unsigned>(button), False, CurrentTime);
  flush();
}

void RealInput::click(QWidget& widget, QPoint at, int button) {
  moveTo(widget, at);
  press(button);
  settle();
  release(button);
  settle();
}

void RealInput::quickClick(QWidget& widget, QPoint at, int button) {
  moveTo(widget, at);
  server().buttonsSent += 2;
  XTestFakeButtonEvent(server().x, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(server().x, static_cast<unsigned>(button), False, CurrentTime);
  flush();
  settle();
}

void RealInput::queueClick(QPoint global, int button) {
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_connection_t* own = x11->connection();
    free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));  // a round trip: all done
  }
  XTestFakeMotionEvent(server().x, -1, global.x(), global.y(), CurrentTime);
  server().buttonsSent += 2;
  XTestFakeButtonEvent(server().x, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(server().x, static_cast<unsigned>(button), False, CurrentTime);
  flush();
}

void RealInput::keyDown(unsigned long keysym) {
  XTestFakeKeyEvent(server().x, static_cast<unsigned>(keycodeOf(keysym)), True, CurrentTime);
  flush();
}

void RealInput::keyUp(unsigned long keysym) {
  XTestFakeKeyEvent(server().x, static_cast<unsigned>(keycodeOf(keysym)), False, CurrentTime);
  flush();
}

void RealInput::key(unsigned long keysym) { key(keysym, {}); }

void RealInput::key(unsigned long keysym, std::initializer_list<unsigned long> held) {
  for (unsigned long h : held) keyDown(h);
  keyDown(keysym);
  keyUp(keysym);
  for (auto it = std::rbegin(held); it != std::rend(held); ++it) keyUp(*it);
  settle();
}

void RealInput::type(const std::string& text) {
  static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
  static const std::string plain = "`1234567890-=[]\\;',./";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    bool shift = std::isupper(u) || shifted.find(c) != std::string::npos;
    unsigned long sym = u;
    if (std::isupper(u)) sym = static_cast<unsigned long>(std::tolower(u));
    if (auto at = shifted.find(c); at != std::string::npos) sym = static_cast<unsigned char>(plain[at]);
    if (c == ' ') sym = XK_space;
    if (shift) {
      key(sym, {XK_Shift_L});
    } else {
      key(sym);
    }
  }
}

bool RealInput::settle() {
  Server& s = server();
  if (!s.x) return false;
  long mark = ++s.markSent;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = s.markWindow;
  e.xclient.message_type = s.markAtom;
  e.xclient.format = 32;
  e.xclient.data.l[0] = mark;
  XSendEvent(s.x, s.markWindow, False, NoEventMask, &e);
  flush();
  bool seen = waitUntil([&] { return s.markSeen.load() >= mark && s.buttonsSeen.load() >= s.buttonsSent; }, kDeliveryMs);
  s.buttonsSeen = std::max(s.buttonsSeen.load(), s.buttonsSent);  // one lost press holds up no later wait
  // What Qt read before the mark is delivered in the same pass or the next.
  pumpOnce();
  pumpOnce();
  return seen;
}

bool RealInput::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeoutMs) return false;
    pumpOnce();
  }
  return true;
}

bool RealInput::waitShown(QWidget& widget) {
  QWidget* w = widget.window();
  bool shown = waitUntil([w] { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); });
  // A window manager places and frames the window after it comes up: wait until the
  // window has stood still for a while, so that a point mapped now is where it shows.
  constexpr int kStillMs = 100;
  QElapsedTimer waited;
  waited.start();
  QPoint at = w->mapToGlobal(QPoint());
  QElapsedTimer still;
  still.start();
  while (shown && still.elapsed() < kStillMs && waited.elapsed() < kDeliveryMs) {
    settle();
    QPoint now = w->mapToGlobal(QPoint());
    if (now != at) {
      at = now;
      still.restart();
    }
  }
  return shown;
}

int realInputMain(int argc, char** argv) {
  bool up = startServer();
  const char* manager = std::getenv("QOR_REAL_INPUT_WM");
  if (up && manager && *manager) up = startManager(manager);
  if (!up && server().x) {
    XCloseDisplay(server().x);  // the tests skip: nothing is sent
    server().x = nullptr;
  }
  if (up) {
    setenv("DISPLAY", server().display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    // The tests skip; Qt still needs a platform for the program to start.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int result;
  {
    QApplication app(argc, argv);
    MarkFilter filter;
    QWindow markWindow;
    if (up) {
      app.installNativeEventFilter(&filter);
      markWindow.create();
      server().markWindow = static_cast<unsigned long>(markWindow.winId());
    }
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
    server().markWindow = 0;
    app.removeNativeEventFilter(&filter);
  }
  stopServer();
  return result;
}

}  // namespace formsqt::test

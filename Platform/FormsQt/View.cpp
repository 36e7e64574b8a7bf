#include "Platform/FormsQt/View.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/Forms/Form.h"
#include "Platform/FormsQt/FormWindow.h"
#include "Platform/FormsQt/ViewServices.h"
#include "Platform/FormsQt/ViewSession.h"

namespace formsqt {
namespace {

std::string programName(char** argv) {
  if (!argv || !argv[0]) return "program";
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::string program;

[[noreturn]] void noDisplay(const std::string& why) {
  std::fprintf(stderr, "%s: cannot show its windows: %s.\n", program.c_str(), why.c_str());
  std::fflush(stderr);
  std::_Exit(2);
}

// Qt ends the process when its platform cannot start (a display that does not
// answer); the person reads why in one line and the program ends with an error code.
void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) noDisplay("the display could not be opened (" + message.toStdString() + ")");
  if (type == QtCriticalMsg || type == QtWarningMsg) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.toLocal8Bit().constData());
  }
}

ViewSession* started = nullptr;

}  // namespace

void startView(int& argc, char** argv, Display need) {
  if (started) return;
  program = programName(argv);
  if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    if (need == Display::Optional) return;
    noDisplay("no display is available (DISPLAY is not set)");
  }
  qInstallMessageHandler(onQtMessage);
  // The application and the view last as long as the program (they are never
  // destroyed, so that no window outlives Qt at exit).
  if (!QApplication::instance()) new QApplication(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(program));
  qInstallMessageHandler(nullptr);
  started = new ViewSession();
}

bool viewStarted() { return ViewSession::current() != nullptr; }

int runUntilClosed() {
  auto anyShown = [] {
    for (forms::Form* f : forms::loadedForms()) {
      if (f->isShown()) return true;
    }
    return false;
  };
  pumpUntil([&] { return !anyShown(); });
  return 0;
}

View::View() { new ViewSession(); }

View::~View() { delete ViewSession::current(); }

void syncWindows() {
  if (ViewSession* s = ViewSession::current()) s->syncAll();
}

QWidget* windowOf(forms::Form& form) {
  ViewSession* s = ViewSession::current();
  return s ? s->windowOf(form, false) : nullptr;
}

QWidget* widgetOf(forms::Control& control) {
  forms::Form* f = control.form();
  auto* w = f ? static_cast<FormWindow*>(windowOf(*f)) : nullptr;
  ControlView* v = w ? w->viewOf(control) : nullptr;
  return v ? v->widget() : nullptr;
}

}  // namespace formsqt

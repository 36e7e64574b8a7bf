#include "Platform/FormsQt/ViewSession.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <thread>
#include <xcb/xcb.h>

#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Screen.h"
#include "Platform/FormsQt/FormWindow.h"
#include "Platform/FormsQt/KeyMap.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/ViewServices.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"

namespace formsqt {
namespace {

ViewSession* session = nullptr;
std::thread::id viewThread;

// The form's window whose keys go to the model; the menu bar's own keys (the arrows
// in it once entered) stay with the menu bar.
FormWindow* formWindowOf(QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w || qobject_cast<QMenuBar*>(w)) return nullptr;
  return dynamic_cast<FormWindow*>(w->window());
}

int16_t modelButton(Qt::MouseButton b) {
  return b == Qt::RightButton ? forms::button::Right : b == Qt::MiddleButton ? forms::button::Middle : forms::button::Left;
}

int16_t modelShift(Qt::KeyboardModifiers m) {
  return static_cast<int16_t>((m & Qt::ShiftModifier ? forms::shift::Shift : 0) |
                              (m & Qt::ControlModifier ? forms::shift::Ctrl : 0) |
                              (m & Qt::AltModifier ? forms::shift::Alt : 0));
}

// Keys, presses and the focus from Qt to the model. Every key pressed in a form's
// window goes to the model, which moves the focus, edits text and clicks buttons
// itself; the widgets only show the result. A press on a control reaches the model
// before the widget sees it (MouseDown, then the model moves the focus: Qt moves no
// focus on a click), its release as MouseUp; the widget's own click follows.
class InputRouter : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:  // the second press of a double click
      case QEvent::MouseButtonRelease: mouse(object, *static_cast<QMouseEvent*>(event)); return false;
      case QEvent::KeyPress: {
        FormWindow* w = formWindowOf(object);
        if (!w) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        ModelKey k = modelKey(*key);
        if (k.keyCode || k.keyAscii) w->userKey(k.keyCode, k.shift, k.keyAscii);
        return true;
      }
      case QEvent::KeyRelease: {
        FormWindow* w = formWindowOf(object);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w && key->key() == Qt::Key_Alt && !key->isAutoRepeat()) w->altReleased();
        return w != nullptr;
      }
      case QEvent::Enter:
      case QEvent::Leave:
        if (object->isWindowType() && session) session->pointerOver(object, event->type() == QEvent::Enter);
        return false;
      case QEvent::ShortcutOverride: {
        // Qt's own mnemonics and shortcuts stay out of the forms' windows: the key comes
        // as a key press, so the model handles access keys (FormWindow opens menu titles).
        if (!formWindowOf(object)) return false;
        event->accept();
        return true;
      }
      case QEvent::FocusIn: {
        auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::MouseFocusReason) return false;
        FormWindow* w = formWindowOf(object);
        ControlView* v = ControlView::of(object);
        if (!w || !v || w->syncing()) return false;
        rt::Ref<forms::Control> c(&v->control());
        ViewSession::act([&] {
          if (!c->hasFocus() && c->canReceiveFocus()) c->SetFocus();
        });
        return false;
      }
      default: return false;
    }
  }

 private:
  void mouse(QObject* object, QMouseEvent& event) {
    // Qt hands an event a widget leaves to its parents: the control under the
    // pointer takes it once, as a window of the original takes its own mouse.
    Seen seen{event.type() == QEvent::MouseButtonRelease, event.timestamp(), event.button(),
              event.globalPosition().toPoint()};
    if (seen == last_) return;
    FormWindow* w = formWindowOf(object);
    ControlView* v = ControlView::of(object);
    if (!w || !v || w->syncing() || !v->routesMouse() || !v->widget()) return;
    last_ = seen;
    QPoint at = v->widget()->mapFromGlobal(seen.where);
    int16_t b = modelButton(event.button());
    int16_t shift = modelShift(event.modifiers());
    float x = static_cast<float>(twipsX(at.x()));
    float y = static_cast<float>(twipsY(at.y()));
    rt::Ref<forms::Control> c(&v->control());
    if (seen.release) {
      ViewSession::act([&] { c->userMouseUp(b, shift, x, y); });
    } else {
      ViewSession::actOnPress([&] { c->userMouseDown(b, shift, x, y); });
    }
  }

  struct Seen {
    bool release = false;
    quint64 time = 0;
    Qt::MouseButton button = Qt::NoButton;
    QPoint where;
    bool operator==(const Seen&) const = default;
  };
  Seen last_;
};

// An open menu holds the keyboard (Qt grabs it): keys reach the menu wherever the X
// focus is. A window manager may still move the focus meanwhile (twm gives it to the
// window under the pointer as the grab begins). Qt reads the focus leaving its window
// as the application losing the person, unless the focus comes back at once; a
// manager slow to answer (a busy machine) lets that moment pass, and Qt closes every
// open menu, with the click the person was making in it. A focus change made while
// our menu holds the keyboard changes nothing for the person and is not passed on;
// the true focus reaches Qt as the grab ends.
class GrabbedFocus : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !QApplication::activePopupWidget()) return false;
    auto* e = static_cast<xcb_generic_event_t*>(message);
    int kind = e->response_type & 0x7f;
    if (kind != XCB_FOCUS_OUT && kind != XCB_FOCUS_IN) return false;
    return reinterpret_cast<xcb_focus_in_event_t*>(e)->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
  }
};

}  // namespace

ViewSession::ViewSession() {
  session = this;
  viewThread = std::this_thread::get_id();
  installFontSubstitutions();
  installDisabledLook();
  // Qt's own windows (the folder dialog, menus) in the face the forms are designed with.
  QApplication::setFont(qtFont(forms::Font{}));
  services_ = std::make_unique<ViewServices>(*this);
  input_ = std::make_unique<InputRouter>();
  qApp->installEventFilter(input_.get());
  grabbedFocus_ = std::make_unique<GrabbedFocus>();
  qApp->installNativeEventFilter(grabbedFocus_.get());
  previousObserver_ = forms::setModelObserver(this);
  rt::Apartment::current()->setWindowPump([this] { pump(); });
  // A program that runs Qt's own loop sees the model's changes before the loop sleeps.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, input_.get(),
                   [this] { syncAll(); });
}

ViewSession::~ViewSession() {
  rt::Apartment::current()->setWindowPump({});
  forms::setModelObserver(previousObserver_);
  if (qApp) qApp->removeEventFilter(input_.get());
  if (qApp) qApp->removeNativeEventFilter(grabbedFocus_.get());
  windows_.clear();
  retired_.clear();
  input_.reset();
  services_.reset();
  session = nullptr;
}

ViewSession* ViewSession::current() { return session; }

void ViewSession::pointerOver(QObject* window, bool entered) {
  if (entered) pointerIn_ = window;
  else if (pointerIn_ == window) pointerIn_ = nullptr;
}

void ViewSession::pump() {
  // While the model takes a press, a wait or DoEvents of its handlers (a focus entry
  // that lets pending messages through) runs everything but a person's next input:
  // the release of a quick click stays queued until the press has reached its widget.
  QCoreApplication::processEvents(pressDepth_ > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
  syncAll();
}

void ViewSession::actOnPress(const std::function<void()>& action) {
  if (!session) return act(action);
  ++session->pressDepth_;
  struct Leave {
    ~Leave() {
      if (session) --session->pressDepth_;
    }
  } leave;
  act(action);
}

// Only the view's thread takes a person's input; a modal loop of another thread leaves it alone.
ViewSession::TakingInput::TakingInput()
    : saved_(session && std::this_thread::get_id() == viewThread ? std::exchange(session->pressDepth_, 0) : -1) {}

ViewSession::TakingInput::~TakingInput() {
  if (session && saved_ >= 0) session->pressDepth_ = saved_;
}

FormWindow* ViewSession::windowOf(forms::Form& form, bool create) {
  auto it = windows_.find(&form);
  if (it != windows_.end()) return it->second.get();
  if (!create) return nullptr;
  auto w = std::make_unique<FormWindow>(form);
  FormWindow* raw = w.get();
  windows_[&form] = std::move(w);
  raw->sync();
  return raw;
}

void ViewSession::syncAll() {
  if (syncingAll_ || std::this_thread::get_id() != viewThread) return;
  syncingAll_ = true;
  struct Leave {
    bool& b;
    ~Leave() { b = false; }
  } leave{syncingAll_};
  std::vector<forms::Form*> loaded = forms::loadedForms();
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (std::find(loaded.begin(), loaded.end(), it->first) == loaded.end()) {
      it->second->retire();
      retired_.push_back(std::move(it->second));
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  // Deleted once Qt's loop is back (deleting the active window at once crashed Qt's
  // change of the active window under X11), and only once the pointer has left it:
  // Qt hands the pointer's next move, and the leaving, to the window it was in,
  // deleted or not.
  std::erase_if(retired_, [this](std::unique_ptr<FormWindow>& w) {
    if (w->windowHandle() && w->windowHandle() == pointerIn_) return false;
    w.release()->deleteLater();
    return true;
  });
  for (forms::Form* f : loaded) {
    if (FormWindow* w = windowOf(*f, f->isShown())) w->sync();
  }
  // The application-wide pointer (an hourglass while the pack works).
  static bool hourglass = false;
  bool wantHourglass = forms::screen().MousePointer() == forms::pointer::Hourglass;
  if (wantHourglass != hourglass) {
    hourglass = wantHourglass;
    if (hourglass) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }
}

void ViewSession::controlChanged(forms::Control& control) {
  if (std::this_thread::get_id() != viewThread || syncingAll_) return;
  auto* f = dynamic_cast<forms::Form*>(&control);
  if (!f) f = control.form();
  if (!f) return;
  FormWindow* w = windowOf(*f, f->isShown());
  // A change the window itself makes while it syncs (a centred form's place) needs no sync.
  if (w && !w->syncing()) w->syncControl(control);
}

void ViewSession::act(const std::function<void()>& action) {
  try {
    action();
  } catch (const rt::Error& e) {
    report("Run-time error '" + std::to_string(e.number()) + "':\n\n" + e.description());
  } catch (const std::exception& e) {
    report(e.what());
  }
  if (session) session->syncAll();
}

void ViewSession::report(const std::string& text) {
  try {
    sys::dialogs().messageBox(text, sys::mb::Critical, QApplication::applicationName().toStdString());
  } catch (...) {
    // Nothing more can be shown; the failure has been shown as far as it could be.
  }
}

}  // namespace formsqt

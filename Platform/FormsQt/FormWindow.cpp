#include "Platform/FormsQt/FormWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QIcon>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>

#include "Platform/Forms/AccessKeys.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/Screen.h"
#include "Platform/FormsQt/MenuColumns.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/Pictures.h"
#include "Platform/FormsQt/View.h"
#include "Platform/FormsQt/ViewSession.h"

namespace formsqt {
namespace {

forms::Menu* menuOfAction(QAction* a) { return a ? static_cast<forms::Menu*>(a->data().value<void*>()) : nullptr; }

void describeMenu(forms::Menu& m, std::string& out) {
  out += m.Caption() + (m.Checked() ? "+" : "") + (m.Enabled() ? "" : "~") + "{";
  for (forms::Menu* item : m.items()) describeMenu(*item, out);
  out += "}";
}

}  // namespace

void fillMenu(QMenu& qmenu, forms::Menu& menu) {
  if (hasColumnBreaks(menu)) return fillMenuInColumns(qmenu, menu);
  for (forms::Menu* item : menu.items()) {
    if (item->Caption() == "-") {
      qmenu.addSeparator();
      continue;
    }
    std::vector<forms::Menu*> sub = item->items();
    if (!sub.empty()) {
      QMenu* child = qmenu.addMenu(accessCaption(item->Caption()));
      child->setEnabled(item->Enabled());
      fillMenu(*child, *item);
      continue;
    }
    QAction* a = qmenu.addAction(accessCaption(item->Caption()));
    a->setData(QVariant::fromValue<void*>(item));
    a->setCheckable(item->Checked());
    a->setChecked(item->Checked());
    a->setEnabled(item->Enabled());
  }
}

FormWindow::FormWindow(forms::Form& form)
    : QWidget(nullptr, Qt::Window),
      form_(&form),
      client_(new QWidget(this)) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setObjectName(qtText(form.Name().empty() ? form.typeName() : form.Name()));
  client_->setObjectName("client");
  client_->setAutoFillBackground(false);
}

FormWindow::~FormWindow() {
  views_.clear();  // widgets first go with their views, before QWidget deletes its children
}

void FormWindow::retire() {
  ++syncing_;  // for good: its events no longer reach the model
  hide();
}

ControlView* FormWindow::viewOf(const forms::Control& control) const {
  auto it = views_.find(&control);
  return it == views_.end() ? nullptr : it->second.get();
}

void FormWindow::sync() {
  Guard guard(*this);
  forms::Form& f = *form_;
  setWindowTitle(qtText(f.Caption()));
  syncMenus();
  setFont(qtFont(f.font()));
  setEnabled(f.Enabled());
  if (icon_ != f.Icon().get()) {
    icon_ = f.Icon().get();
    setWindowIcon(QIcon(pixmapOf(icon_, this)));
  }
  syncFlags();
  syncSize();
  int w = width(), h = height();
  syncStructure();
  for (auto& [control, view] : views_) view->sync();

  bool shown = f.isShown();
  if (shown) {
    if (!placed_ || QPoint(f.Left(), f.Top()) != placedAt_) {
      // The window's outer top left is the form's Left and Top. A form first shown
      // centred (its StartUpPosition, or the window system's default for a form still
      // at the screen's corner) is centred on the screen or its owner, and the model
      // learns where it is.
      QPoint at(pxX(f.Left()), pxY(f.Top()));
      int16_t start = f.StartUpPosition();
      bool centre = start == forms::startUpPosition::CenterScreen || start == forms::startUpPosition::CenterOwner ||
                    (start == forms::startUpPosition::WindowsDefault && f.Left() == 0 && f.Top() == 0);
      if (!placed_ && centre) {
        forms::WindowFrame frame = forms::windowFrame(f.BorderStyle());
        QSize outer(w + 2 * frame.borderPx, h + 2 * frame.borderPx + frame.captionPx);
        QScreen* s = QGuiApplication::primaryScreen();
        QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
        QWidget* owner = QApplication::activeWindow();
        if (start == forms::startUpPosition::CenterOwner && owner && owner != this) area = owner->frameGeometry();
        at = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
        f.Move(twipsX(at.x()), twipsY(at.y()), f.Width(), f.Height());
      }
      move(at);
      placed_ = true;
      placedAt_ = QPoint(f.Left(), f.Top());
    }
    Qt::WindowModality modality = f.isModal() ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
      if (isVisible()) {
        // Qt makes a shown window modal only as it maps it again. A form shown modal
        // is first shown, then made modal: the same X window, unmapped and mapped
        // again at once, may reach a window manager while it still frames the first
        // map, and some managers then destroy it with its frame or leave it unframed
        // and withdrawn. A window of its own maps afresh under any manager or none.
        hide();
        destroy();
      }
      setWindowModality(modality);
    }
    if (!isVisible()) {
      show();
      if (QGuiApplication::platformName() != "offscreen") raise();
      takeKeyboard();
    }
    syncFocus();
  } else if (isVisible()) {
    // A modal window asked for the keyboard as it showed, which may not have come yet.
    const bool hadKeyboard = isActiveWindow() || windowModality() != Qt::NonModal;
    hide();
    // Without a window manager nothing else activates the window below: once the
    // model has chosen its next active form, that form's window takes the keyboard.
    if (hadKeyboard) {
      QMetaObject::invokeMethod(qApp, [] {
        forms::Form* next = forms::activeForm();
        auto* below = next ? static_cast<FormWindow*>(windowOf(*next)) : nullptr;
        if (below && below->isVisible() && !below->isActiveWindow()) below->takeKeyboard();
      }, Qt::QueuedConnection);
    }
  }
}

void FormWindow::syncFlags() {
  forms::Form& f = *form_;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (f.ControlBox()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  switch (f.BorderStyle()) {
    case forms::borderStyle::None: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case forms::borderStyle::Sizable:
      if (f.ControlBox() && f.MinButton()) flags |= Qt::WindowMinimizeButtonHint;
      if (f.ControlBox() && f.MaxButton()) flags |= Qt::WindowMaximizeButtonHint;
      break;
    case forms::borderStyle::FixedToolWindow:
    case forms::borderStyle::SizableToolWindow: flags = (flags & ~Qt::Window) | Qt::Tool; break;
    default: flags |= Qt::MSWindowsFixedSizeDialogHint; break;
  }
  if (form_->TopMost()) flags |= Qt::WindowStaysOnTopHint;
  // Qt adds flags of its own once shown: compare with what was applied, not windowFlags().
  if (flags == appliedFlags_) return;
  appliedFlags_ = flags;
  bool wasVisible = isVisible();
  setWindowFlags(flags);
  if (wasVisible) show();
}

void FormWindow::takeKeyboard() {
  // A window hidden and shown again at once (a dialog that asks again) is still
  // Qt's focus window: the window system's activation then changes nothing, and the
  // widgets would stay inactive, without focus or caret, until a click.
  if (QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(this);
    QT_WARNING_POP
  }
  activateWindow();
}

bool FormWindow::sizable() const {
  int16_t style = form_->BorderStyle();
  return style == forms::borderStyle::Sizable || style == forms::borderStyle::SizableToolWindow;
}

// The client area is the model's; a sizable window may then be resized by a person.
void FormWindow::syncSize() {
  // The menu bar stands above the client area, so the controls get the whole
  // ScaleWidth by ScaleHeight the form's code lays them out in (the model's Height
  // counts the bar).
  int menuPx = menuBarHeight();
  QSize size(std::max(1, pxX(form_->ScaleWidth())), std::max(1, pxY(form_->ScaleHeight())) + menuPx);
  if (sizable()) {
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (size != appliedSize_) resize(size);
  } else if (size != appliedSize_ || minimumSize() != size) {
    setFixedSize(size);
  }
  appliedSize_ = size;
  if (menuBar_) menuBar_->setGeometry(0, 0, width(), menuPx);
  client_->setGeometry(0, menuPx, width(), height() - menuPx);
}

// The bar is as high as the model counts it below the caption, so that the window's
// outer height is the form's Height.
int FormWindow::menuBarHeight() const { return menuBar_ ? forms::screenMetrics().menuBarHeight() : 0; }

void FormWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || syncing() || !isActiveWindow()) return;
  // A person brought this window to the front: the model's active form follows.
  forms::Form& f = *form_;
  if (f.isShown() && forms::activeForm() != &f && !forms::modalForm()) {
    rt::Ref<forms::Form> keep(form_);
    ViewSession::act([&] { f.Show(); });
  }
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size the model did not give is a person's.
  QSize size = event->size();
  if (syncing() || !sizable() || size == appliedSize_) return;
  appliedSize_ = size;
  rt::Ref<forms::Form> keep(form_);
  int clientHeight = std::max(1, size.height() - menuBarHeight());
  ViewSession::act([&] { form_->setClientSize(twipsX(size.width()), twipsY(clientHeight)); });
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (syncing() || !event->spontaneous()) return;
  forms::Form& f = *form_;
  QPoint at = frameGeometry().topLeft();
  placedAt_ = QPoint(twipsX(at.x()), twipsY(at.y()));  // first: the model's notice finds the window there
  f.Move(placedAt_.x(), placedAt_.y(), f.Width(), f.Height());
}

void FormWindow::syncControl(forms::Control& control) {
  if (&control == form_.get()) return sync();
  ControlView* v = viewOf(control);
  if (!v) return sync();  // a control the window does not have yet
  Guard guard(*this);
  v->sync();
  if (form_->isShown()) syncFocus();
}

void FormWindow::syncStructure() {
  static unsigned generation = 0;
  ++generation;
  addControls(*form_, client_, generation);
  for (auto it = views_.begin(); it != views_.end();) {
    auto s = seen_.find(it->first);
    if (s == seen_.end() || s->second != generation) {
      seen_.erase(it->first);
      it = views_.erase(it);
    } else {
      ++it;
    }
  }
}

void FormWindow::addControls(forms::ControlHost& host, QWidget* hostArea, unsigned generation) {
  for (const auto& ref : host.controls()) {
    forms::Control& c = *ref;
    if (dynamic_cast<forms::Menu*>(&c)) continue;  // menus show in the bar and as pop-ups
    seen_[&c] = generation;
    if (!viewOf(c)) {
      QWidget* parent = hostArea;
      if (forms::Control* container = c.Container()) {
        if (ControlView* cv = viewOf(*container)) parent = cv->childArea(c);
      }
      if (auto v = makeControlView(*this, c, parent)) views_[&c] = std::move(v);
    }
    if (forms::ControlHost* own = c.ownHost()) {
      ControlView* v = viewOf(c);
      addControls(*own, v ? v->childArea(c) : hostArea, generation);
    }
  }
}

void FormWindow::syncMenus() {
  std::vector<forms::Menu*> menus = form_->menuBarMenus();
  std::string signature;
  for (forms::Menu* m : menus) describeMenu(*m, signature);
  if (signature == menuSignature_ && (menuBar_ != nullptr) == !menus.empty()) return;
  menuSignature_ = signature;
  delete menuBar_;
  menuBar_ = nullptr;
  if (menus.empty()) return;
  menuBar_ = new QMenuBar(this);
  for (forms::Menu* m : menus) {
    QMenu* q = menuBar_->addMenu(accessCaption(m->Caption()));
    q->setEnabled(m->Enabled());
    rt::Ref<forms::Menu> top(m);
    // A top-level menu's Click comes as it opens, so that it can set up its items.
    QObject::connect(q, &QMenu::aboutToShow, q, [this, top, q] {
      ViewSession::act([&] { forms::fire(top->Click); });
      q->clear();
      fillMenu(*q, *top);
    });
    QObject::connect(q, &QMenu::triggered, q, [](QAction* a) {
      if (forms::Menu* item = menuOfAction(a)) {
        rt::Ref<forms::Menu> keep(item);
        ViewSession::act([&] {
          if (item->isEnabledThrough()) forms::fire(item->Click);
        });
      }
    });
    fillMenu(*q, *m);
  }
  menuBar_->show();
}

void FormWindow::syncFocus() {
  forms::Control* active = form_->ActiveControl();
  ControlView* v = active ? viewOf(*active) : nullptr;
  QWidget* target = v ? v->focusWidget() : nullptr;
  if (target && target->isVisible() && QApplication::focusWidget() != target) {
    target->setFocus(Qt::OtherFocusReason);
  }
}

bool FormWindow::openMenuByKey(int keyCode) {
  if (!menuBar_ || keyCode == 0) return false;
  for (QAction* a : menuBar_->actions()) {
    if (a->isEnabled() && a->isVisible() && forms::accessKeyOf(a->text().toStdString()) == keyCode) {
      menuBar_->setActiveAction(a);
      return true;
    }
  }
  return false;
}

bool FormWindow::enterMenuBar() {
  if (!menuBar_) return false;
  for (QAction* a : menuBar_->actions()) {
    if (a->isEnabled() && a->isVisible()) {
      menuBar_->setActiveAction(a);
      return true;
    }
  }
  return false;
}

void FormWindow::altReleased() {
  if (std::exchange(altAlone_, false)) enterMenuBar();
}

void FormWindow::userKey(int keyCode, int shiftState, int keyAscii) {
  rt::Ref<forms::Form> keep(form_);
  // A person at the keyboard needs to see where the focus is: the styles draw the
  // focus frame of buttons, check boxes and lists once a window was used by keys.
  setAttribute(Qt::WA_KeyboardFocusChange);
  auto code = static_cast<int16_t>(keyCode);
  auto shift = static_cast<int16_t>(shiftState);
  // (The key's own modifier may or may not be reported with it.)
  altAlone_ = code == forms::key::Menu && (shift & ~forms::shift::Alt) == 0;
  // F10 enters the menu bar of a form that has one, as Alt pressed alone does.
  if (code == forms::key::F10 && shift == 0 && enterMenuBar()) return;
  // Alt with a menu title's letter opens that menu, unless a control has it as its access key.
  bool altOnly = (shift & forms::shift::Alt) && !(shift & forms::shift::Ctrl);
  if (altOnly && !keep->hasAccessKey(code) && openMenuByKey(keyCode)) return;
  ViewSession::act([&] {
    if (!keep->isShown()) return;
    keep->userKey(code, shift, static_cast<int16_t>(keyAscii));
    // The window may have gone with the key (a form unloaded): look it up again.
    ViewSession* s = ViewSession::current();
    FormWindow* w = s && keep->isShown() ? s->windowOf(*keep, false) : nullptr;
    forms::Control* active = keep->ActiveControl();
    if (ControlView* v = w && active ? w->viewOf(*active) : nullptr) v->keyTaken(keyCode, shiftState);
  });
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The close box asks the model, whose QueryUnload may refuse; the window follows the model.
  event->ignore();
  if (syncing()) return;
  rt::Ref<forms::Form> keep(form_);
  ViewSession::act([&] {
    if (form_->isShown()) form_->userClose();
  });
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (syncing()) return;
  rt::Ref<forms::Form> keep(form_);
  int16_t b = event->button() == Qt::RightButton ? forms::button::Right
              : event->button() == Qt::MiddleButton ? forms::button::Middle
                                                    : forms::button::Left;
  float x = static_cast<float>(twipsX(event->position().toPoint().x()));
  float y = static_cast<float>(twipsY(event->position().toPoint().y()));
  ViewSession::act([&] {
    forms::fire(form_->MouseUp, b, int16_t{0}, x, y);
    if (b == forms::button::Left) forms::fire(form_->Click);
  });
}

}  // namespace formsqt

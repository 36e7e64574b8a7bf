#include "Platform/FormsQt/FormWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>

#include "Platform/Forms/Menu.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/ViewSession.h"

namespace formsqt {
namespace {

forms::Menu* menuOfAction(QAction* a) { return a ? static_cast<forms::Menu*>(a->data().value<void*>()) : nullptr; }

// The form's top-level menus that show in its menu bar.
std::vector<forms::Menu*> barMenus(forms::Form& form) {
  std::vector<forms::Menu*> out;
  for (const auto& c : form.controls()) {
    auto* m = dynamic_cast<forms::Menu*>(c.get());
    if (m && !m->Container() && m->Visible()) out.push_back(m);
  }
  return out;
}

void describeMenu(forms::Menu& m, std::string& out) {
  out += m.Caption() + (m.Checked() ? "+" : "") + (m.Enabled() ? "" : "~") + "{";
  for (forms::Menu* item : m.items()) describeMenu(*item, out);
  out += "}";
}

}  // namespace

void fillMenu(QMenu& qmenu, forms::Menu& menu) {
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

ControlView* FormWindow::viewOf(const forms::Control& control) const {
  auto it = views_.find(&control);
  return it == views_.end() ? nullptr : it->second.get();
}

void FormWindow::sync() {
  Guard guard(*this);
  forms::Form& f = *form_;
  setWindowTitle(qtText(f.Caption()));
  syncMenus();
  int menuPx = menuBar_ ? menuBar_->sizeHint().height() : 0;
  int w = std::max(1, pxX(f.ScaleWidth()));
  int h = std::max(1, pxY(f.ScaleHeight()));
  setFixedSize(w, h);
  if (menuBar_) menuBar_->setGeometry(0, 0, w, menuPx);
  client_->setGeometry(0, menuPx, w, h - menuPx);
  setFont(qtFont(f.font()));
  setEnabled(f.Enabled());
  syncFlags();
  syncStructure();
  for (auto& [control, view] : views_) view->sync();

  bool shown = f.isShown();
  if (shown) {
    if (!placed_) {
      // A form placed at the screen's corner (as designed) opens centred, as dialogs do.
      QPoint at(pxX(f.Left()), pxY(f.Top()));
      if (f.Left() == 0 && f.Top() == 0) {
        QScreen* s = QGuiApplication::primaryScreen();
        QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
        at = area.center() - QPoint(w / 2, h / 2);
      }
      move(at);
      placed_ = true;
    }
    Qt::WindowModality modality = f.isModal() ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
      if (isVisible()) hide();
      setWindowModality(modality);
    }
    if (!isVisible()) {
      show();
      if (QGuiApplication::platformName() != "offscreen") raise();
      activateWindow();
    }
    syncFocus();
  } else if (isVisible()) {
    hide();
  }
}

void FormWindow::syncFlags() {
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  switch (form_->BorderStyle()) {
    case forms::borderStyle::None: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case forms::borderStyle::Sizable: flags |= Qt::WindowMinMaxButtonsHint; break;
    case forms::borderStyle::FixedToolWindow:
    case forms::borderStyle::SizableToolWindow: flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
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
  std::vector<forms::Menu*> menus = barMenus(*form_);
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

void FormWindow::userKey(int keyCode, int shiftState, int keyAscii) {
  rt::Ref<forms::Form> keep(form_);
  ViewSession::act([&] {
    if (form_->isShown()) {
      form_->userKey(static_cast<int16_t>(keyCode), static_cast<int16_t>(shiftState), static_cast<int16_t>(keyAscii));
    }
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

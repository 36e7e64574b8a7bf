/*
 * Ties one Qt widget to one model control. A derived view makes its widget and hands it to
 * setWidget, which marks it so that of can find the view again from any widget inside it. State
 * flows to the widget through sync, which sets the common properties and then calls the kind's
 * syncKind. A person's input flows back through act, which drops whatever arrives while the window
 * is syncing. makeControlView picks the view's kind by asking each family's maker in turn.
 */
#include "Platform/FormsQt/ControlView.h"

#include <QMouseEvent>
#include <QVariant>

#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/ListBox.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/TreeView.h"
#include "Platform/FormsQt/FormWindow.h"
#include "Platform/FormsQt/Metrics.h"
#include "Platform/FormsQt/ViewSession.h"

namespace formsqt {
namespace {
constexpr const char* kViewProperty = "qorControlView";

Qt::CursorShape cursorOf(int16_t pointer) {
  switch (pointer) {
    case forms::pointer::Cross: return Qt::CrossCursor;
    case forms::pointer::IBeam: return Qt::IBeamCursor;
    case forms::pointer::Hourglass: return Qt::WaitCursor;
    case forms::pointer::NoDrop: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

ControlView::ControlView(FormWindow& window, forms::Control& control) : window_(window), control_(&control) {}

// Qt may have deleted the widget already, together with its parent's; the QPointer is then null
// and the delete does nothing. Views can therefore be destroyed in any order, containers before or
// after their contents.
ControlView::~ControlView() { delete widget_.data(); }

// Has to run before routeMouseClicks and the first sync, which use the stored widget.
void ControlView::setWidget(QWidget* widget) {
  widget_ = widget;
  widget->setProperty(kViewProperty, QVariant::fromValue<void*>(this));
  // A control of an array carries its index, as in "cmdKey(2)"; a negative index means it is in no
  // array.
  widget->setObjectName(qtText(control_->Index() >= 0 ? control_->Name() + "(" + std::to_string(control_->Index()) + ")"
                                                      : control_->Name()));
  // Click focus without tab focus: the Tab key is left to the model's own tab order instead of
  // Qt's.
  widget->setFocusPolicy(control_->canHaveFocus() ? Qt::ClickFocus : Qt::NoFocus);
  widget->setContextMenuPolicy(Qt::NoContextMenu);
}

ControlView* ControlView::of(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    QVariant v = o->property(kViewProperty);
    if (v.isValid()) return static_cast<ControlView*>(v.value<void*>());
    // The window itself is still checked, but not its parents: a dialog or pop-up owned by another
    // window must not be taken for a control there.
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
  }
  return nullptr;
}

namespace {
class MouseRouter : public QObject {
 public:
  // The widget owns the filter, so the two go together.
  MouseRouter(QWidget* w, std::function<void(QMouseEvent&, bool)> onMouse) : QObject(w), onMouse_(std::move(onMouse)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
      onMouse_(*static_cast<QMouseEvent*>(e), e->type() == QEvent::MouseButtonPress);
    }
    // Only listens: the widget still gets the event and handles it as usual.
    return false;
  }

 private:
  std::function<void(QMouseEvent&, bool)> onMouse_;
};
}  // namespace

void ControlView::routeMouseClicks() {
  QWidget* w = widget_;
  w->installEventFilter(new MouseRouter(w, [this](QMouseEvent& e, bool press) {
    int16_t b = e.button() == Qt::RightButton ? forms::button::Right
                : e.button() == Qt::MiddleButton ? forms::button::Middle
                                                 : forms::button::Left;
    float x = static_cast<float>(twipsX(e.position().toPoint().x()));
    float y = static_cast<float>(twipsY(e.position().toPoint().y()));
    forms::Control& c = *control_;
    if (b == forms::button::Left) {
      // Qt sends the release to the widget that was pressed, even when the pointer has left it;
      // the rectangle test makes such a release no click. The left button raises neither MouseDown
      // nor MouseUp here.
      if (!press && widget_->rect().contains(e.position().toPoint())) act([&c] { c.userClick(); });
      return;
    }
    act([&] { forms::fire(press ? c.MouseDown : c.MouseUp, b, int16_t{0}, x, y); });
  }));
}

bool ControlView::fromPerson() const { return !window_.syncing(); }

void ControlView::act(const std::function<void()>& action) {
  if (!fromPerson()) return;
  // The action may unload the form and destroy this view with its reference. The local one keeps
  // the control alive until the action returns, and no member is touched after it.
  rt::Ref<forms::Control> keep(control_);
  ViewSession::act(action);
}

void ControlView::syncGeometry() {
  forms::Control& c = *control_;
  QRect r = pxRect(c.Left(), c.Top(), c.Width(), c.Height());
  if (widget_->geometry() != r) widget_->setGeometry(r);
}

void ControlView::sync() {
  if (!widget_) return;
  forms::Control& c = *control_;
  syncGeometry();
  // A container can hide a child that is itself visible, as a tabbed dialog does with the controls
  // of its other tabs.
  bool visible = c.Visible() && (!c.Container() || c.Container()->showsChild(c));
  // Asks relative to the parent, since isVisible is false for everything in a window not yet
  // shown.
  if (widget_->isVisibleTo(widget_->parentWidget()) != visible) widget_->setVisible(visible);
  if (widget_->isEnabled() != c.Enabled()) widget_->setEnabled(c.Enabled());
  QFont f = qtFont(c.font());
  if (widget_->font() != f) widget_->setFont(f);
  QString tip = qtText(c.ToolTipText());
  if (widget_->toolTip() != tip) widget_->setToolTip(tip);
  if (c.MousePointer() != forms::pointer::Default) {
    widget_->setCursor(cursorOf(c.MousePointer()));
  } else {
    widget_->unsetCursor();
  }
  if (usesColors()) {
    // Starts from the widget's present palette, so an explicit colour set earlier is still in it.
    // The qorOwn properties remember this: when BackColor goes from red back to the button face,
    // the system colour is written over the red instead of being skipped.
    QPalette p = widget_->palette();
    // System colours are the style's own; only explicit colours change the palette.
    // A system colour other than the kind's own (a row highlighted with the system's
    // highlight colour) is shown as the palette has it; so is every colour of a
    // control that once had an explicit one.
    bool editKind = dynamic_cast<forms::TextBox*>(&c) || dynamic_cast<forms::ListBox*>(&c) ||
                    dynamic_cast<forms::ComboBox*>(&c) || dynamic_cast<forms::TreeView*>(&c);
    forms::OleColor kindBack = editKind ? forms::color::WindowBackground : forms::color::ButtonFace;
    forms::OleColor kindFore = editKind ? forms::color::WindowText : forms::color::ButtonText;
    bool explicitBack = !forms::isSystemColor(c.BackColor()) || c.BackColor() != kindBack ||
                        widget_->property("qorOwnBack").toBool();
    bool explicitFore = !forms::isSystemColor(c.ForeColor()) || c.ForeColor() != kindFore ||
                        widget_->property("qorOwnFore").toBool();
    if (explicitBack) {
      widget_->setProperty("qorOwnBack", true);
      // Widgets paint their background from different roles: plain ones from Window, text fields
      // and lists from Base, buttons from Button.
      p.setColor(QPalette::Window, qtColor(c.BackColor()));
      p.setColor(QPalette::Base, qtColor(c.BackColor()));
      p.setColor(QPalette::Button, qtColor(c.BackColor()));
      widget_->setAutoFillBackground(true);
    }
    if (explicitFore) {
      // A disabled control shows the disabled text colour, whatever its own colour.
      widget_->setProperty("qorOwnFore", true);
      for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::WindowText, qtColor(c.ForeColor()));
        p.setColor(g, QPalette::Text, qtColor(c.ForeColor()));
        p.setColor(g, QPalette::ButtonText, qtColor(c.ForeColor()));
      }
    }
    if (explicitBack || explicitFore) {
      // The disabled text stays readable on the control's own back colour.
      QColor gray = disabledTextOn(qtColor(c.BackColor()), qtColor(c.ForeColor()));
      for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, gray);
      }
    }
    if (p != widget_->palette()) widget_->setPalette(p);
  }
  // Last, because a kind may depend on what was set above: the tabbed dialog lays out its bar and
  // page from the widget's new size.
  syncKind();
}

std::unique_ptr<ControlView> makeControlView(FormWindow& window, forms::Control& control, QWidget* parent) {
  for (auto make : {makeButtonView, makeTextView, makeListView, makeGraphicView, makeContainerView}) {
    // A maker returns null for a kind that is not its own, so the first view made wins.
    if (auto v = make(window, control, parent)) return v;
  }
  return nullptr;  // kinds without a window of their own (timers, image lists)
}

QString accessCaption(const std::string& caption) { return qtText(caption); }

QString plainCaption(const std::string& caption) {
  QString in = qtText(caption);
  QString out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    // Skips the marker and copies the character after it, so "&Save && E&xit" gives "Save & Exit".
    // A single "&" at the very end has nothing to mark and is kept.
    if (in[i] == '&' && i + 1 < in.size()) ++i;  // "&&" shows one "&"
    out += in[i];
  }
  return out;
}

}  // namespace formsqt

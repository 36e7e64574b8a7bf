/*
 * Carries the behaviour that controls share: geometry, the visible and enabled flags, focus and
 * simulated mouse input. A change is stored first and announced through notifyChanged, and only
 * then does any resize hook or focus move run, so those steps see the new state. Tab order is kept
 * by the host, the active control by the form, and late-bound calls are answered from the concrete
 * kind's member table.
 */
#include "Platform/Forms/Control.h"

#include <atomic>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ViewNotify.h"
#include "Platform/Runtime/Error.h"

namespace forms {

rt::Variant objectOrNothing(rt::Object* o) { return rt::Variant(rt::Ref<rt::Object>(o)); }

rt::Object* formObjectOf(const Control& c) { return c.form(); }

namespace {
// Atomic, so controls made on different threads still get different numbers. fetch_add returns the
// value before the addition: the first control gets 0x10010, the next 0x10020.
std::atomic<int32_t> g_nextHandle{0x10010};
}  // namespace

Control::Control() : hWnd_(g_nextHandle.fetch_add(0x10)) {}

Control::~Control() = default;

Form* Control::form() const { return host_ ? host_->hostForm() : nullptr; }

void Control::Move(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (width < 0 || height < 0) rt::raise(rt::err::InvalidPropertyValue);
  // Compared before the fields are overwritten; afterwards the sizes would be equal and resized()
  // would not run. A pure move notifies but does not resize.
  bool sized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  notifyChanged(*this);
  if (sized) resized();
}

void Control::setVisible(bool visible) {
  visible_ = visible;
  notifyChanged(*this);
  // A control that can no longer be seen gives up the focus: it goes to the next tab stop.
  Form* f = form();
  // The test is on the form's active control, not on this one, so hiding a frame also takes the
  // focus from a control inside it.
  if (!visible && f && f->active_ && !f->active_->canReceiveFocus()) f->moveFocus(f->nextTabStop(f->active_, false));
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  notifyChanged(*this);
  Form* f = form();
  if (!enabled && f && f->active_ && !f->active_->canReceiveFocus()) f->moveFocus(f->nextTabStop(f->active_, false));
}

// Climbs the containers by recursion; the outermost control asks the host. A control without
// container or host is not shown.
bool Control::isShown() const {
  if (!visible_) return false;
  if (container_) return container_->isShown() && container_->showsChild(*this);
  return host_ && host_->hostShown();
}

// The loop starts with the control itself. The `f == this` case is a form, whose own flag the loop
// has already read.
bool Control::isEnabledThrough() const {
  for (const Control* c = this; c; c = c->container_) {
    if (!c->enabled_) return false;
  }
  Form* f = form();
  return !f || f == this || f->Enabled();
}

int16_t Control::TabIndex() const { return host_ ? host_->tabIndexOf(*this) : 0; }

void Control::setTabIndex(int16_t index) {
  if (index < 0) rt::raise(rt::err::InvalidPropertyValue);
  if (host_) host_->moveInTabOrder(*this, index);
}

bool Control::canReceiveFocus() const { return canHaveFocus() && isShown() && isEnabledThrough(); }

// The recursion goes down through nested user controls. When no constituent qualifies, the user
// control takes the focus itself.
void Control::SetFocus() {
  Form* f = form();
  if (!f || !canReceiveFocus()) rt::raise(rt::err::InvalidCall);
  // A user control passes the focus on to its first constituent that can take it.
  if (ControlHost* inner = ownHost()) {
    for (Control* c : inner->tabList()) {
      if (c->canReceiveFocus() && c->TabStop()) return c->SetFocus();
    }
  }
  f->moveFocus(this);
}

// A form in the background keeps its active control, but that control does not count as focused
// until its form is the active one.
bool Control::hasFocus() const {
  Form* f = form();
  return f && f->active_ == this && f == activeForm();
}

void Control::userMouseDown(int16_t mouseButton, int16_t shift, float x, float y) {
  // A handler may release the last other reference, and the members are still read after fire()
  // returns.
  rt::Ref<Control> keep(this);
  fire(MouseDown, mouseButton, shift, x, y);
  // The handler may have hidden or disabled the control, or unloaded its form.
  if (mouseButton == button::Left && canReceiveFocus() && !hasFocus()) SetFocus();
}

void Control::userMouseUp(int16_t mouseButton, int16_t shift, float x, float y) { fire(MouseUp, mouseButton, shift, x, y); }

void Control::userClickAction() { fire(Click); }

void Control::userClick() {
  // Spans all three steps, because the reference taken in userMouseDown ends when that call
  // returns.
  rt::Ref<Control> keep(this);
  userMouseDown(button::Left);
  userMouseUp(button::Left);
  userClickAction();
}

void Control::keyDownDefault(int16_t, int16_t) {}

void Control::keyPressDefault(int16_t) {}

int32_t Control::idOfName(const std::string& name) { return members().map.idOfName(name); }

rt::Variant Control::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return members().map.invoke(*this, dispid, kind, args);
}

}  // namespace forms

#include "Platform/Forms/Form.h"

#include <algorithm>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/ModalDriver.h"
#include "Platform/Forms/Screen.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/Forms/ViewNotify.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace forms {
namespace {

// The forms of the thread: loaded ones (kept alive while loaded, as the runtime's
// Forms collection does), the order of activation (the active form last) and the
// stack of modal forms.
struct FormsState {
  std::vector<rt::Ref<Form>> loaded;
  std::vector<Form*> activation;
  std::vector<Form*> modal;
  // A thread that ends with forms still loaded releases them here, while the lists
  // their destructors take themselves out of still exist.
  ~FormsState() {
    std::vector<rt::Ref<Form>> last;
    last.swap(loaded);
    last.clear();
  }
};
FormsState& state() {
  thread_local FormsState s;
  return s;
}

// Pop-up menus opened on this thread so far. A menu opened while a key is handled
// takes that key's pending character, as a menu's own message loop does.
thread_local uint64_t g_popupsOpened = 0;

void erase(std::vector<Form*>& v, Form* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }

// The character a key gives, 0 for none.
int16_t charOfKey(int16_t keyCode, int16_t shiftState) {
  bool shifted = shiftState & shift::Shift;
  if (shiftState & shift::Alt) return 0;
  if (keyCode >= 'A' && keyCode <= 'Z') {
    if (shiftState & shift::Ctrl) return static_cast<int16_t>(keyCode - 'A' + 1);
    return static_cast<int16_t>(shifted ? keyCode : keyCode - 'A' + 'a');
  }
  if (shiftState & shift::Ctrl) return 0;
  if (keyCode >= '0' && keyCode <= '9' && !shifted) return keyCode;
  switch (keyCode) {
    case key::Back:
    case key::Return:
    case key::Escape:
    case key::Space:
      return keyCode;
    default:
      return 0;
  }
}

// The user controls (outermost first) whose constituents include c.
std::vector<ControlHost*> enclosingHosts(Control* c) {
  std::vector<ControlHost*> chain;
  for (ControlHost* h = c ? c->host() : nullptr; h && h->hostControl(); h = h->hostControl()->host()) {
    chain.insert(chain.begin(), h);
  }
  return chain;
}

void collectTabStops(const ControlHost& host, std::vector<Control*>& out) {
  for (Control* c : host.tabList()) {
    if (ControlHost* inner = c->ownHost()) {
      size_t before = out.size();
      if (c->canReceiveFocus()) collectTabStops(*inner, out);
      if (out.size() > before) continue;
    }
    if (c->canReceiveFocus() && c->TabStop()) out.push_back(c);
  }
}

// The user controls of a host, those inside other user controls included.
void forEachUserControl(const ControlHost& host, const std::function<void(UserControl&)>& fn) {
  for (const auto& c : std::vector<rt::Ref<Control>>(host.controls())) {
    if (auto* uc = dynamic_cast<UserControl*>(c.get())) {
      fn(*uc);
      forEachUserControl(*uc, fn);
    }
  }
}

}  // namespace

Form::Form() {
  setBackColor(color::ButtonFace);
  Move(0, 0, 4800, 3600);
  Control::setVisible(false);
}

Form::~Form() {
  erase(state().activation, this);
  erase(state().modal, this);
  clearControls();
}

void Form::setVisible(bool visible) {
  if (visible) {
    Show();
  } else {
    Hide();
  }
}

void Form::setBorderStyle(int16_t style) {
  if (style < borderStyle::None || style > borderStyle::SizableToolWindow) rt::raise(rt::err::InvalidPropertyValue);
  borderStyle_ = style;
  notifyChanged(*this);
}

int32_t Form::ScaleWidth() const {
  WindowFrame frame = windowFrame(borderStyle_);
  return std::max<int32_t>(0, Width() - 2 * frame.borderPx * screenMetrics().twipsPerPixelX());
}

std::vector<Menu*> Form::menuBarMenus() const {
  std::vector<Menu*> out;
  for (const auto& c : controls()) {
    auto* m = dynamic_cast<Menu*>(c.get());
    if (m && !m->Container() && m->Visible()) out.push_back(m);
  }
  return out;
}

namespace {
// Pixels above and below the client area: the frame's borders, the caption bar and
// the menu bar of a form that has one.
int32_t framePixelsY(const Form& form, int16_t borderStyle) {
  WindowFrame frame = windowFrame(borderStyle);
  int32_t menuBar = form.menuBarMenus().empty() ? 0 : screenMetrics().menuBarHeight();
  return 2 * frame.borderPx + frame.captionPx + menuBar;
}
}  // namespace

int32_t Form::ScaleHeight() const {
  return std::max<int32_t>(0, Height() - framePixelsY(*this, borderStyle_) * screenMetrics().twipsPerPixelY());
}

void Form::setClientSize(int32_t width, int32_t height) {
  WindowFrame frame = windowFrame(borderStyle_);
  Move(Left(), Top(), width + 2 * frame.borderPx * screenMetrics().twipsPerPixelX(),
       height + framePixelsY(*this, borderStyle_) * screenMetrics().twipsPerPixelY());
}

void Load(Form& form) { form.loadForm(); }

bool Unload(Form& form, int16_t mode) { return form.unloadForm(mode); }

void Form::loadForm() {
  if (loaded_) return;
  loaded_ = true;
  state().loaded.emplace_back(this);
  // User controls that ended with an earlier unload start again from their saved properties.
  forEachUserControl(*this, [](UserControl& uc) {
    if (uc.terminated()) uc.site(uc.savedProperties().get());
  });
  fire(Load);
}

void Form::Show(int16_t style) {
  if (style == vbModal && isShown() && !isModal()) rt::raise(kFormAlreadyDisplayed);
  loadForm();
  if (!loaded_) return;  // its Load unloaded it again
  bool wasShown = Visible();
  Control::setVisible(true);
  if (!wasShown) fire(Resize);
  forEachUserControl(*this, [](UserControl& uc) { uc.formShown(); });
  activate();
  if (!active_ || !active_->canReceiveFocus()) {
    if (Control* first = nextTabStop(nullptr, false)) moveFocus(first);
  }
  fire(Paint);
  if (style != vbModal) return;

  // The modal display: runs until the form is hidden or unloaded.
  rt::Ref<Form> keep(this);
  ++modalDepth_;
  state().modal.push_back(this);
  struct Leave {
    Form* f;
    ~Leave() {
      --f->modalDepth_;
      erase(state().modal, f);
    }
  } leave{this};
  try {
    modalDriver().runModal(*this, [this] { return !isShown(); });
  } catch (...) {
    // A driver that gives up (a script that ran out) leaves no window up behind it.
    Hide();
    throw;
  }
}

void Form::Hide() {
  if (!Visible()) return;
  Control::setVisible(false);
  forEachUserControl(*this, [](UserControl& uc) { uc.formHidden(); });
  bool wasActive = activeForm() == this;
  erase(state().activation, this);
  if (wasActive) {
    fire(Deactivate);
    if (Form* next = activeForm()) fire(next->Activate);
  }
}

void Form::activate() {
  Form* previous = activeForm();
  if (previous == this) return;
  if (previous) fire(previous->Deactivate);
  erase(state().activation, this);
  state().activation.push_back(this);
  fire(Activate);
}

bool Form::unloadForm(int16_t mode) {
  if (!loaded_) return true;
  rt::Ref<Form> keep(this);
  int16_t cancel = 0;
  fire(QueryUnload, cancel, mode);
  if (cancel) return false;
  fire(Unload, cancel);
  if (cancel) return false;
  Hide();
  active_ = nullptr;
  forEachUserControl(*this, [](UserControl& uc) { uc.terminate(); });
  loaded_ = false;
  auto& loaded = state().loaded;
  loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](const rt::Ref<Form>& f) { return f.get() == this; }),
               loaded.end());
  return true;
}

void Form::Refresh() {
  if (isShown()) fire(Paint);
}

std::vector<Control*> Form::tabStops() const {
  std::vector<Control*> out;
  collectTabStops(*this, out);
  return out;
}

Control* Form::nextTabStop(Control* from, bool backwards) const {
  std::vector<Control*> stops = tabStops();
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), from);
  if (it == stops.end()) return backwards ? stops.back() : stops.front();
  size_t i = static_cast<size_t>(it - stops.begin());
  size_t n = stops.size();
  return stops[backwards ? (i + n - 1) % n : (i + 1) % n];
}

void Form::moveFocus(Control* to) {
  Control* from = active_;
  if (from == to) return;
  rt::Ref<Control> keepFrom(from), keepTo(to);
  std::vector<ControlHost*> left = enclosingHosts(from), entered = enclosingHosts(to);
  active_ = to;
  if (from) {
    from->focusLost();
    fire(from->LostFocus);
  }
  // User controls the focus leaves (innermost first) and enters (outermost first).
  for (auto it = left.rbegin(); it != left.rend(); ++it) {
    if (std::find(entered.begin(), entered.end(), *it) == entered.end()) (*it)->focusExited();
  }
  if (active_ != to) return;  // a handler moved the focus on
  for (ControlHost* h : entered) {
    if (std::find(left.begin(), left.end(), h) == left.end()) h->focusEntered();
  }
  if (to && active_ == to) {
    to->focusGained();
    fire(to->GotFocus);
  }
}

namespace {

// The host's default (or cancel) button; a user control that the host made its
// default (cancel) control lends its own.
Control* defaultButtonOf(const ControlHost& host, bool cancel) {
  for (const auto& c : host.controls()) {
    if (auto* b = dynamic_cast<CommandButton*>(c.get())) {
      if ((cancel ? b->Cancel() : b->Default()) && b->isShown() && b->isEnabledThrough()) return b;
    } else if (auto* uc = dynamic_cast<UserControl*>(c.get())) {
      if (!(cancel ? uc->ExtenderCancel() : uc->ExtenderDefault())) continue;
      if (Control* b = defaultButtonOf(*uc, cancel)) return b;
    }
  }
  return nullptr;
}

}  // namespace

Control* Form::defaultButton(bool cancel) const { return defaultButtonOf(*this, cancel); }

void Form::PopupMenu(Menu& menu, int16_t flags, Menu* defaultItem) { popup(menu, flags, defaultItem, nullptr); }

void Form::PopupMenu(Menu& menu, int16_t flags, Menu* defaultItem, float x, float y) {
  const float at[2] = {x, y};
  popup(menu, flags, defaultItem, at);
}

void Form::popup(Menu& menu, int16_t flags, Menu* defaultItem, const float* at) {
  rt::Ref<Menu> keep(&menu);
  ++g_popupsOpened;
  fire(menu.Click);  // the menu's own Click comes as it opens, so it can set up its items
  Menu* chosen = at ? popupMenus().chooseAt(*this, menu, flags, defaultItem, at[0], at[1])
                    : popupMenus().choose(*this, menu, flags, defaultItem);
  if (chosen && chosen->isEnabledThrough()) fire(chosen->Click);
}

void Form::userKey(int16_t keyCode, int16_t shiftState) { routeKey(keyCode, shiftState, true); }

void Form::userKey(int16_t keyCode, int16_t shiftState, int16_t keyAscii) {
  routeKey(keyCode, shiftState, true, keyAscii);
}

void Form::routeKey(int16_t keyCode, int16_t shiftState, bool charToo, int16_t typed) {
  HeldKeys held(keyCode, shiftState);
  rt::Ref<Form> keepForm(this);
  if (keyCode == key::Tab && !(shiftState & (shift::Ctrl | shift::Alt))) {
    Control* next = nextTabStop(active_, shiftState & shift::Shift);
    if (next && next != active_) {
      moveFocus(next);
      return;
    }
  }
  Control* target = active_ ? active_ : this;
  rt::Ref<Control> keep(target);
  // Esc goes to the cancel button; Enter to the default button, unless a button has
  // the focus (which then answers Enter itself).
  bool toCancel = keyCode == key::Escape;
  bool toDefault = keyCode == key::Return && !dynamic_cast<CommandButton*>(target);
  if (toCancel || toDefault) {
    if (auto* b = static_cast<CommandButton*>(defaultButton(toCancel))) {
      b->setValue(true);
      return;
    }
  }
  int16_t kc = keyCode;
  uint64_t popupsBefore = g_popupsOpened;
  if (keyPreview_ && target != this) fire(KeyDown, kc, shiftState);
  if (kc) fire(target->KeyDown, kc, shiftState);
  if (kc) target->keyDownDefault(kc, shiftState);
  // Alt with a caption's "&" letter is that control's access key, and types nothing.
  bool altOnly = (shiftState & shift::Alt) && !(shiftState & shift::Ctrl);
  if (kc && altOnly && useAccessKey(kc)) charToo = false;
  if (charToo && popupsBefore == g_popupsOpened) {
    if (int16_t ch = typed ? typed : charOfKey(keyCode, shiftState)) userChar(ch);
  }
  kc = keyCode;
  Control* upTarget = active_ ? active_ : this;
  if (keyPreview_ && upTarget != this) fire(KeyUp, kc, shiftState);
  if (kc) fire(upTarget->KeyUp, kc, shiftState);
}

void Form::userChar(int16_t keyAscii) {
  Control* target = active_ ? active_ : this;
  rt::Ref<Control> keep(target);
  int16_t ch = keyAscii;
  if (keyPreview_ && target != this) fire(KeyPress, ch);
  if (ch) fire(target->KeyPress, ch);
  if (ch) target->keyPressDefault(ch);
}

void Form::userClose() { unloadForm(unloadMode::FormControlMenu); }

std::vector<Form*> loadedForms() {
  std::vector<Form*> out;
  for (const auto& f : state().loaded) out.push_back(f.get());
  return out;
}

Form* activeForm() { return state().activation.empty() ? nullptr : state().activation.back(); }

Form* modalForm() { return state().modal.empty() ? nullptr : state().modal.back(); }

// ---- Late binding: the form's own members, then its controls by name ----

namespace {
constexpr int32_t kControlIdBase = 0x10000;
}

const MemberTable& Form::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<Form> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Caption", [](Form& f) { return f.Caption(); },
                  [](Form& f, const rt::Variant& v) { f.setCaption(rt::CStr(v)); });
    b.prop("BorderStyle", [](Form& f) { return f.BorderStyle(); },
           [](Form& f, const rt::Variant& v) { f.setBorderStyle(rt::CInt(v)); });
    b.prop("Icon", [](Form& f) { return rt::Variant(f.Icon()); },
           [](Form& f, const rt::Variant& v) { f.setIcon(v.isObject() ? v.asObject() : rt::Ref<rt::Object>()); });
    b.readOnly("ScaleWidth", [](Form& f) { return f.ScaleWidth(); });
    b.readOnly("ScaleHeight", [](Form& f) { return f.ScaleHeight(); });
    b.prop("KeyPreview", [](Form& f) { return f.KeyPreview(); },
           [](Form& f, const rt::Variant& v) { f.setKeyPreview(rt::CBool(v)); });
    b.prop("ControlBox", [](Form& f) { return f.ControlBox(); },
           [](Form& f, const rt::Variant& v) { f.setControlBox(rt::CBool(v)); });
    b.prop("MinButton", [](Form& f) { return f.MinButton(); },
           [](Form& f, const rt::Variant& v) { f.setMinButton(rt::CBool(v)); });
    b.prop("MaxButton", [](Form& f) { return f.MaxButton(); },
           [](Form& f, const rt::Variant& v) { f.setMaxButton(rt::CBool(v)); });
    b.prop("StartUpPosition", [](Form& f) { return f.StartUpPosition(); },
           [](Form& f, const rt::Variant& v) { f.setStartUpPosition(rt::CInt(v)); });
    b.prop("HelpContextID", [](Form& f) { return f.HelpContextID(); },
           [](Form& f, const rt::Variant& v) { f.setHelpContextID(rt::CLng(v)); });
    b.readOnly("Controls", [](Form& f) { return rt::Variant(f.Controls()); });
    b.readOnly("ActiveControl", [](Form& f) { return objectOrNothing(f.ActiveControl()); });
    b.method("Show", [](Form& f, Args& a) {
      f.Show(rt::arg(a, 0).isMissing() ? vbModeless : rt::CInt(rt::arg(a, 0)));
      return rt::Variant();
    });
    b.method("Hide", [](Form& f, Args&) {
      f.Hide();
      return rt::Variant();
    });
    return t;
  }();
  return table;
}

int32_t Form::idOfName(const std::string& name) {
  int32_t id = Control::idOfName(name);
  if (id != rt::DISPID_UNKNOWN) return id;
  const auto& list = controls();
  for (size_t i = 0; i < list.size(); ++i) {
    if (rt::equalsNoCase(list[i]->Name(), name)) return kControlIdBase + static_cast<int32_t>(i);
  }
  return rt::DISPID_UNKNOWN;
}

rt::Variant Form::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  if (dispid >= kControlIdBase) {
    size_t i = static_cast<size_t>(dispid - kControlIdBase);
    if (i >= controls().size()) rt::raise(rt::err::NoSuchMember);
    Control* c = controls()[i].get();
    if (c->Index() >= 0) {
      ControlArrayBase* a = findArray(c->Name());
      if (args.empty()) return rt::Variant(rt::Ref<rt::Object>(a));
      return rt::Variant(rt::Ref<rt::Object>(&a->Item(rt::CInt(rt::arg(args, 0)))));
    }
    return rt::Variant(rt::Ref<rt::Object>(c));
  }
  return Control::invoke(dispid, kind, args);
}

}  // namespace forms

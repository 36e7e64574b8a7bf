#include "Platform/Forms/ScriptedUser.h"

#include <functional>

#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ListBox.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace forms {
namespace {

const char* kindName(ScriptedUser::Request::Kind kind) {
  switch (kind) {
    case ScriptedUser::Request::Modal:
      return "an action in a modal window";
    case ScriptedUser::Request::MessageBox:
      return "a message box answer";
    case ScriptedUser::Request::InputBox:
      return "an input box answer";
    case ScriptedUser::Request::PopupMenu:
      return "a pop-up menu choice";
    case ScriptedUser::Request::FolderDialog:
      return "a folder dialog answer";
  }
  return "";
}

// The key code and shift state that type an ASCII character; 0 for others, which
// are typed as characters alone.
std::pair<int16_t, int16_t> keyOfChar(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return {static_cast<int16_t>(ch - 'a' + 'A'), shift::None};
  if (ch >= 'A' && ch <= 'Z') return {static_cast<int16_t>(ch), shift::Shift};
  if (ch >= '0' && ch <= '9') return {static_cast<int16_t>(ch), shift::None};
  if (ch == ' ') return {key::Space, shift::None};
  return {0, 0};
}

std::string describe(const Control& c) {
  return c.Index() >= 0 ? c.Name() + "(" + std::to_string(c.Index()) + ")" : c.Name();
}

}  // namespace

ScriptedUser::ScriptedUser()
    : previousDriver_(setModalDriver(this)),
      previousDialogs_(&sys::dialogs()),
      previousPopups_(setPopupMenus(this)),
      previousFolders_(setFolderDialogs(this)) {
  sys::setDialogs(this);
}

ScriptedUser::~ScriptedUser() {
  setModalDriver(previousDriver_);
  sys::setDialogs(previousDialogs_);
  setPopupMenus(previousPopups_);
  setFolderDialogs(previousFolders_);
}

// ---- Acting now ----

void ScriptedUser::usable(const Control& c, const char* action) const {
  if (!c.isShown()) throw ScriptError(std::string("cannot ") + action + " " + describe(c) + ": it is not shown");
  if (!c.isEnabledThrough()) {
    throw ScriptError(std::string("cannot ") + action + " " + describe(c) + ": it is disabled");
  }
}

void ScriptedUser::click(Control& c) {
  usable(c, "click");
  rt::Ref<Control> keep(&c);
  c.userClick();
}

void ScriptedUser::type(Control& c, const std::string& text) {
  usable(c, "type into");
  if (!c.hasFocus()) c.SetFocus();
  Form* f = c.form();
  for (char32_t ch : rt::codePoints(text)) {
    auto [keyCode, shiftState] = keyOfChar(ch);
    if (keyCode) {
      f->userKey(keyCode, shiftState);
    } else if (int16_t keyAscii = keyAsciiOf(ch)) {
      f->userChar(keyAscii);
    } else {
      throw ScriptError("cannot type a character beyond the 16-bit range");
    }
  }
}

void ScriptedUser::pressKey(Form& f, int16_t keyCode, int16_t shiftState) {
  if (!f.isShown()) throw ScriptError("cannot press a key on a form that is not shown");
  f.userKey(keyCode, shiftState);
}

void ScriptedUser::pressKey(Control& c, int16_t keyCode, int16_t shiftState) {
  usable(c, "press a key in");
  if (!c.hasFocus()) c.SetFocus();
  c.form()->userKey(keyCode, shiftState);
}

void ScriptedUser::select(Control& list, int32_t index) {
  usable(list, "select in");
  if (auto* combo = dynamic_cast<ComboBox*>(&list)) return combo->userSelect(index);
  if (auto* box = dynamic_cast<ListBox*>(&list)) return box->userSelect(index);
  throw ScriptError(describe(list) + " is no list");
}

void ScriptedUser::closeWindow(Form& f) {
  if (!f.isShown()) throw ScriptError("cannot close a window that is not shown");
  f.userClose();
}

// ---- Steps ----

ScriptedUser& ScriptedUser::inModal(std::function<void(Form&)> act) {
  steps_.push_back(makeStep(Request::Modal, std::move(act)));
  return *this;
}

Control& ScriptedUser::named(Form& f, const std::string& name) {
  size_t open = name.find('(');
  if (open == std::string::npos || name.back() != ')') return f.control<Control>(name);
  ControlArrayBase* array = f.findArray(name.substr(0, open));
  if (!array) throw ScriptError("the form has no control array " + name.substr(0, open));
  return array->Item(static_cast<int16_t>(std::stoi(name.substr(open + 1))));
}

ScriptedUser& ScriptedUser::clickOn(const std::string& control) {
  return inModal([this, control](Form& f) { click(named(f, control)); });
}

ScriptedUser& ScriptedUser::typeInto(const std::string& control, const std::string& text) {
  return inModal([this, control, text](Form& f) { type(named(f, control), text); });
}

ScriptedUser& ScriptedUser::pressKeyInModal(int16_t keyCode, int16_t shiftState) {
  return inModal([this, keyCode, shiftState](Form& f) { pressKey(f, keyCode, shiftState); });
}

ScriptedUser& ScriptedUser::closeModal() {
  return inModal([this](Form& f) { closeWindow(f); });
}

ScriptedUser& ScriptedUser::answerMessageBox(int32_t button) {
  Step s = makeStep(Request::MessageBox);
  s.button = button;
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedUser& ScriptedUser::answerInputBox(std::optional<std::string> text) {
  Step s = makeStep(Request::InputBox);
  s.text = std::move(text);
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedUser& ScriptedUser::choosePopupItem(const std::string& caption) {
  Step s = makeStep(Request::PopupMenu);
  s.text = caption;
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedUser& ScriptedUser::dismissPopupMenu() {
  steps_.push_back(makeStep(Request::PopupMenu));
  return *this;
}

ScriptedUser& ScriptedUser::chooseFolder(const std::string& path, bool isFileSystem) {
  Step s = makeStep(Request::FolderDialog);
  s.text = path;
  s.isFileSystem = isFileSystem;
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedUser& ScriptedUser::cancelFolderDialog() {
  steps_.push_back(makeStep(Request::FolderDialog));
  return *this;
}

void ScriptedUser::expectDone() const {
  if (!steps_.empty()) {
    throw ScriptError(std::to_string(steps_.size()) + " scripted step(s) never ran; the next is " +
                      kindName(steps_.front().kind));
  }
}

std::vector<ScriptedUser::Request> ScriptedUser::requests(Request::Kind kind) const {
  std::vector<Request> out;
  for (const auto& r : requests_) {
    if (r.kind == kind) out.push_back(r);
  }
  return out;
}

ScriptedUser::Step ScriptedUser::next(Request::Kind kind, const std::string& what) {
  if (steps_.empty()) throw ScriptError(what + " came up, and the script has no step left");
  if (steps_.front().kind != kind) {
    throw ScriptError(what + " came up, but the script's next step is " + kindName(steps_.front().kind));
  }
  Step s = std::move(steps_.front());
  steps_.pop_front();
  return s;
}

// ---- Services ----

void ScriptedUser::runModal(Form& form, const std::function<bool()>& ended) {
  requests_.push_back(makeRequest(Request::Modal, form.Caption()));
  rt::Ref<Form> keep(&form);
  while (!ended()) {
    Step s = next(Request::Modal, "the modal window \"" + form.Caption() + "\" (" + form.typeName() + ")");
    s.act(form);
    DoEvents();
  }
}

int32_t ScriptedUser::messageBox(const std::string& prompt, int32_t style, const std::string& title) {
  requests_.push_back(makeRequest(Request::MessageBox, prompt, title, style));
  return next(Request::MessageBox, "the message box \"" + prompt + "\"").button;
}

std::optional<std::string> ScriptedUser::inputBox(const std::string& prompt, const std::string& title,
                                                  const std::string& offered) {
  Request r = makeRequest(Request::InputBox, prompt, title);
  r.offered = offered;
  requests_.push_back(r);
  return next(Request::InputBox, "the input box \"" + prompt + "\"").text;
}

Menu* ScriptedUser::choose(Form&, Menu& menu, int16_t flags, Menu*) {
  Request r = makeRequest(Request::PopupMenu, menu.plainCaption(), {}, flags);
  std::vector<Menu*> items = menu.items();
  for (Menu* m : items) r.items.push_back(m->plainCaption());
  requests_.push_back(r);
  Step s = next(Request::PopupMenu, "the pop-up menu " + menu.Name());
  if (!s.text) return nullptr;
  // The menu's own items first, then those of its visible submenus, depth first.
  std::function<Menu*(const std::vector<Menu*>&)> find = [&](const std::vector<Menu*>& level) -> Menu* {
    for (Menu* m : level) {
      if (m->plainCaption() == *s.text || rt::equalsNoCase(m->Name(), *s.text)) return m;
    }
    for (Menu* m : level) {
      if (Menu* inner = find(m->items())) return inner;
    }
    return nullptr;
  };
  if (Menu* m = find(items)) {
    if (!m->isEnabledThrough()) throw ScriptError("the menu item \"" + *s.text + "\" is disabled");
    return m;
  }
  throw ScriptError("the pop-up menu " + menu.Name() + " has no visible item \"" + *s.text + "\"");
}

std::optional<std::string> ScriptedUser::folderAnswer(const FolderRequest& request, bool automation,
                                                      bool& isFileSystem) {
  Request r = makeRequest(Request::FolderDialog, request.title, {}, request.flags, request.owner);
  r.automation = automation;
  requests_.push_back(r);
  Step s = next(Request::FolderDialog, "the folder dialog \"" + request.title + "\"");
  isFileSystem = s.isFileSystem;
  return s.text;
}

rt::Ref<rt::Object> ScriptedUser::browseForFolderObject(const FolderRequest& request) {
  if (!folderAutomation_) rt::raise(rt::err::CannotCreateObject);
  bool isFileSystem = true;
  std::optional<std::string> path = folderAnswer(request, true, isFileSystem);
  if (!path) return nullptr;
  return makeFolderObject(*path, isFileSystem);
}

std::optional<std::string> ScriptedUser::browseForFolderPath(const FolderRequest& request) {
  bool isFileSystem = true;
  std::optional<std::string> path = folderAnswer(request, false, isFileSystem);
  if (!path || !isFileSystem) return std::nullopt;
  return path;
}

}  // namespace forms

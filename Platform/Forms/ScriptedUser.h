// A scripted user for tests: it acts on forms now (clicks, types, presses keys,
// closes windows), and it keeps a script of steps for later, which run in order as
// modal windows come up and dialogs are asked: a step acting inside the modal window
// on top, or the answer to a message box, an input box, a pop-up menu or a folder
// dialog. While it lives it is the modal driver and the dialog, pop-up menu and
// folder dialog services.
//
// Nothing waits: a modal window that is up when no step is left, or a dialog whose
// next step is of another kind, throws ScriptError at once (the modal window is
// hidden as the error passes), so a test with a short script fails instead of
// hanging. Every request is recorded for the test to check.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Forms/FolderDialog.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/ModalDriver.h"
#include "Platform/System/DialogService.h"

namespace forms {

class Control;
class Form;

class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedUser : public ModalDriver,
                     public sys::DialogService,
                     public PopupMenuService,
                     public FolderDialogService {
 public:
  ScriptedUser();
  ~ScriptedUser() override;
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // ---- What the user does now (ScriptError when the control is not there to use) ----
  void click(Control& c);
  // Focuses the control and types the text at its caret, one key per character.
  void type(Control& c, const std::string& text);
  // Presses a key on the form's active control (Tab moves the focus).
  void pressKey(Form& f, int16_t keyCode, int16_t shiftState = 0);
  // Focuses the control, then presses the key.
  void pressKey(Control& c, int16_t keyCode, int16_t shiftState = 0);
  // Picks an item of a combo box or list box.
  void select(Control& list, int32_t index);
  // The window's close box.
  void closeWindow(Form& f);

  // ---- Steps for later ----
  // Acts inside the modal window on top.
  ScriptedUser& inModal(std::function<void(Form&)> act);
  // Shorthands acting inside the modal window on a control by name; "name(i)" names
  // element i of a control array.
  ScriptedUser& clickOn(const std::string& control);
  ScriptedUser& typeInto(const std::string& control, const std::string& text);
  ScriptedUser& pressKeyInModal(int16_t keyCode, int16_t shiftState = 0);
  ScriptedUser& closeModal();
  ScriptedUser& answerMessageBox(int32_t button);
  // nullopt cancels the input box.
  ScriptedUser& answerInputBox(std::optional<std::string> text);
  // Chooses the item with this caption (without its "&") or this name, in the menu
  // or in one of its visible submenus.
  ScriptedUser& choosePopupItem(const std::string& caption);
  ScriptedUser& dismissPopupMenu();
  ScriptedUser& chooseFolder(const std::string& path, bool isFileSystem = true);
  ScriptedUser& cancelFolderDialog();
  // Makes the automation form of the folder dialog fail, so that clients fall back.
  void setFolderAutomationAvailable(bool available) { folderAutomation_ = available; }

  size_t stepsLeft() const { return steps_.size(); }
  // Throws ScriptError when steps are left over.
  void expectDone() const;

  struct Request {
    enum Kind { Modal, MessageBox, InputBox, PopupMenu, FolderDialog } kind = Modal;
    std::string text;   // the prompt, the modal window's caption, the folder dialog's title
    std::string title;  // the message or input box's title
    int32_t style = 0;  // the message box's style, the folder dialog's flags
    int32_t owner = 0;  // the folder dialog's owner window
    std::vector<std::string> items;  // a pop-up menu's visible items
    std::string offered;             // the answer an input box offers
    bool automation = false;         // a folder dialog asked through the automation form
  };
  const std::vector<Request>& requests() const { return requests_; }
  // The requests of one kind.
  std::vector<Request> requests(Request::Kind kind) const;

  // ---- The services (called by the forms model and the components) ----
  void runModal(Form& form, const std::function<bool()>& ended) override;
  int32_t messageBox(const std::string& prompt, int32_t style, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  Menu* choose(Form& form, Menu& menu, int16_t flags, Menu* defaultItem) override;
  rt::Ref<rt::Object> browseForFolderObject(const FolderRequest& request) override;
  std::optional<std::string> browseForFolderPath(const FolderRequest& request) override;

 private:
  struct Step {
    Request::Kind kind = Request::Modal;
    std::function<void(Form&)> act;
    int32_t button = 0;
    std::optional<std::string> text;
    bool isFileSystem = true;
  };
  static Step makeStep(Request::Kind kind, std::function<void(Form&)> act = {}) {
    Step s;
    s.kind = kind;
    s.act = std::move(act);
    return s;
  }
  static Request makeRequest(Request::Kind kind, std::string text, std::string title = {}, int32_t style = 0,
                             int32_t owner = 0) {
    Request r;
    r.kind = kind;
    r.text = std::move(text);
    r.title = std::move(title);
    r.style = style;
    r.owner = owner;
    return r;
  }
  Step next(Request::Kind kind, const std::string& what);
  std::optional<std::string> folderAnswer(const FolderRequest& request, bool automation, bool& isFileSystem);
  void usable(const Control& c, const char* action) const;
  static Control& named(Form& f, const std::string& name);

  std::deque<Step> steps_;
  std::vector<Request> requests_;
  bool folderAutomation_ = true;

  ModalDriver* previousDriver_;
  sys::DialogService* previousDialogs_;
  PopupMenuService* previousPopups_;
  FolderDialogService* previousFolders_;
};

}  // namespace forms

// The view of one thread's forms (the thread that runs Qt): a window per loaded form,
// kept in line with the model whenever the thread pumps and whenever the model
// announces a change; the services a person answers through real windows (modal
// loops, message and input boxes, pop-up menus, the folder dialog, the screen); and
// the routing of keys and focus from Qt to the model.
#pragma once

#include <QObject>
#include <QPointer>
#include <QAbstractNativeEventFilter>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ViewNotify.h"

namespace formsqt {

class FormWindow;
class ViewServices;

class ViewSession : public forms::ModelObserver {
 public:
  ViewSession();
  ~ViewSession() override;
  ViewSession(const ViewSession&) = delete;
  ViewSession& operator=(const ViewSession&) = delete;

  // The session of this process, null when no view runs.
  static ViewSession* current();

  // Every loaded form's window brought in line with the model; windows of forms
  // that were unloaded go.
  void syncAll();
  // The form's window (made when `create` and there is none yet).
  FormWindow* windowOf(forms::Form& form, bool create);
  // The pointer entered or left one of Qt's windows.
  void pointerOver(QObject* window, bool entered);

  // Runs a person's action on the model, then brings the windows in line. A failure
  // raised by the model's handlers is shown to the person in a message box.
  static void act(const std::function<void()>& action);
  // The same for a person's press: until it returns, the waits and DoEvents of the
  // model's handlers hold back the person's further input (the release of a quick
  // click), so the press reaches its widget first.
  static void actOnPress(const std::function<void()>& action);
  // For the scope of a modal loop or an open menu: the person's input is taken
  // again, even inside a press.
  class TakingInput {
   public:
    TakingInput();
    ~TakingInput();
    TakingInput(const TakingInput&) = delete;
    TakingInput& operator=(const TakingInput&) = delete;

   private:
    int saved_;  // the presses under way when the loop began; -1 on another thread
  };

  // Shows a failure that reached the view.
  static void report(const std::string& text);

  void controlChanged(forms::Control& control) override;

  // A hook that runs once a modal window of the view has come up (the screenshot
  // tool saves and ends it there); it receives the Qt window.
  using ModalHook = std::function<void(QWidget& window, forms::Form* form)>;
  void setNextModalHook(ModalHook hook) { modalHook_ = std::move(hook); }
  ModalHook takeModalHook() { return std::exchange(modalHook_, nullptr); }
  using PopupHook = std::function<void(QWidget& menu)>;
  void setNextPopupHook(PopupHook hook) { popupHook_ = std::move(hook); }
  PopupHook takePopupHook() { return std::exchange(popupHook_, nullptr); }

 private:
  void pump();

  std::map<const forms::Form*, std::unique_ptr<FormWindow>> windows_;
  // Windows of unloaded forms, hidden, with their widgets, kept while the pointer is
  // in them (ViewSession::syncAll).
  std::vector<std::unique_ptr<FormWindow>> retired_;
  QPointer<QObject> pointerIn_;  // the Qt window the pointer entered last and has not left
  std::unique_ptr<ViewServices> services_;
  std::unique_ptr<QObject> input_;
  std::unique_ptr<QAbstractNativeEventFilter> grabbedFocus_;
  ModelObserver* previousObserver_ = nullptr;
  ModalHook modalHook_;
  PopupHook popupHook_;
  bool syncingAll_ = false;
  int pressDepth_ = 0;  // presses the model is taking now
};

}  // namespace formsqt

// A form's top-level window: the caption, the fixed client area (the form's outer
// size less the window frame), the menu bar of its visible top-level menus, and one
// ControlView per control, created and dropped as the model's controls come and go
// (control arrays load and unload elements).
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "Platform/Forms/Form.h"
#include "Platform/FormsQt/ControlView.h"

class QMenuBar;
class QMenu;

namespace formsqt {

class FormWindow : public QWidget {
 public:
  explicit FormWindow(forms::Form& form);
  ~FormWindow() override;

  forms::Form& form() const { return *form_; }
  // The area below the menu bar where the controls are.
  QWidget* client() const { return client_; }
  ControlView* viewOf(const forms::Control& control) const;

  // Brings the window in line with the model: controls added or removed, every
  // property, shown or hidden, modality, the focus.
  void sync();
  // Brings one control's widget in line (a change notification).
  void syncControl(forms::Control& control);
  bool syncing() const { return syncing_ > 0; }

  // The window of an unloaded form: hidden now, with its widgets kept; it reports
  // nothing more. The session deletes it later (ViewSession::syncAll).
  void retire();

  // A key a person pressed in this window, as the model's key.
  void userKey(int keyCode, int shiftState, int keyAscii);
  // Alt released: pressed and released alone, it enters the menu bar (as F10 does).
  void altReleased();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A person who activates, resizes or moves the window tells the model.
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  struct Guard {
    FormWindow& w;
    explicit Guard(FormWindow& window) : w(window) { ++w.syncing_; }
    ~Guard() { --w.syncing_; }
  };
  void syncStructure();
  void addControls(forms::ControlHost& host, QWidget* hostArea, unsigned generation);
  void syncMenus();
  // Opens the menu bar's title whose access key is keyCode; false when there is none.
  bool openMenuByKey(int keyCode);
  // Opens the menu bar's first title that can open; false when there is none.
  bool enterMenuBar();
  int menuBarHeight() const;
  void syncFocus();
  // A window that comes up takes the keyboard, with or without a window manager.
  void takeKeyboard();
  void syncFlags();
  void syncSize();
  bool sizable() const;

  rt::Ref<forms::Form> form_;
  QWidget* client_;
  QMenuBar* menuBar_ = nullptr;
  std::string menuSignature_;
  std::map<const forms::Control*, std::unique_ptr<ControlView>> views_;
  std::map<const forms::Control*, unsigned> seen_;
  int syncing_ = 0;
  bool altAlone_ = false;  // Alt is down and no other key came since
  bool placed_ = false;
  QPoint placedAt_;  // the form's Left and Top (twips) the window stands at
  Qt::WindowFlags appliedFlags_;
  rt::Object* icon_ = nullptr;
  QSize appliedSize_;
};

// The pop-up menu of a model menu (items, separators "-", checks, enabled states).
void fillMenu(QMenu& qmenu, forms::Menu& menu);

}  // namespace formsqt

// A form: a window holding controls, with the life of the original runtime's forms.
//
//   Load      the form's Load event runs once per load (forms::Load, or Show on an
//             unloaded form);
//   Show      makes it visible and active (Activate), gives the focus to the first tab
//             stop when no control has it, and paints it; shown modally, Show returns
//             only when the form is hidden or unloaded, while the modal driver (a
//             person through the view, or a scripted user in tests) acts in it;
//   Hide      makes it invisible, which ends a modal Show;
//   Unload    asks QueryUnload (with the reason) and Unload, either of which may
//             cancel, then hides the form and marks it unloaded. The form object and
//             its controls stay, so that a later Show loads it again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Forms/ControlHost.h"
#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/WindowFrame.h"

namespace forms {

class Menu;

// Why a form is unloaded (QueryUnload's UnloadMode).
namespace unloadMode {
inline constexpr int16_t FormControlMenu = 0, FormCode = 1, AppWindows = 2, TaskManager = 3, FormMDIForm = 4,
                         FormOwner = 5;
}  // namespace unloadMode

// StartUpPosition values.
namespace startUpPosition {
inline constexpr int16_t Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3;
}  // namespace startUpPosition

// Show's style argument.
inline constexpr int16_t vbModeless = 0;
inline constexpr int16_t vbModal = 1;

// The runtime's error for a form shown modally while it is shown modelessly.
inline constexpr int32_t kFormAlreadyDisplayed = 400;  // "Form already displayed; can't show modally"

class Form : public Control, public ControlHost {
 public:
  static constexpr bool kTakesFocus = false;

  Form();
  ~Form() override;

  std::string typeName() const override { return "Form"; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  // The window's icon (a picture object; none by default).
  const rt::Ref<rt::Object>& Icon() const { return icon_; }
  void setIcon(rt::Ref<rt::Object> icon) {
    icon_ = std::move(icon);
    notifyChanged(*this);
  }
  // Kept above the other windows (the view applies it).
  bool TopMost() const { return topMost_; }
  void setTopMost(bool on) { topMost_ = on; }
  // The window's frame (borderStyle::...; 380 for another value). Sizable by default.
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t style);
  // The top-level menus shown in the form's menu bar (visible, in load order); a form
  // with any has a menu bar above its client area.
  std::vector<Menu*> menuBarMenus() const;
  // The client area inside the frame, in twips (Width and Height are the outer size,
  // the menu bar included).
  int32_t ScaleWidth() const;
  int32_t ScaleHeight() const;
  // Sizes the form so that its client area is `width` by `height` twips.
  void setClientSize(int32_t width, int32_t height);
  // Keys reach the form's own KeyDown/KeyPress/KeyUp before the active control's.
  bool KeyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on) { keyPreview_ = on; }
  // The window's control box and its minimise and maximise buttons, as the view draws them.
  bool ControlBox() const { return controlBox_; }
  void setControlBox(bool on) { controlBox_ = on; }
  bool MinButton() const { return minButton_; }
  void setMinButton(bool on) { minButton_ = on; }
  bool MaxButton() const { return maxButton_; }
  void setMaxButton(bool on) { maxButton_ = on; }
  // Where the window first appears (startUpPosition::...).
  int16_t StartUpPosition() const { return startUpPosition_; }
  void setStartUpPosition(int16_t position) { startUpPosition_ = position; }
  int32_t HelpContextID() const { return helpContextId_; }
  void setHelpContextID(int32_t id) { helpContextId_ = id; }

  // ---- Life ----
  bool loaded() const { return loaded_; }
  void Show(int16_t style = vbModeless);
  void Hide();
  bool isModal() const { return modalDepth_ > 0; }
  // Paints the form again (its Paint event).
  void Refresh() override;
  bool isShown() const override { return loaded_ && Visible(); }
  void setVisible(bool visible) override;

  // ---- Focus ----
  // The control that has the focus (or had it last while the form was inactive).
  Control* ActiveControl() const { return active_; }
  // The controls that can take the focus, in tab order (constituents of user controls
  // at their user control's place).
  std::vector<Control*> tabStops() const;
  // The tab stop after (or before) `from`, wrapping round; null when there is none.
  Control* nextTabStop(Control* from, bool backwards) const;

  // ---- Menus ----
  // Shows a pop-up menu made of `menu`'s items and returns when it closes; the item a
  // person chose has its Click run inside this call.
  void PopupMenu(Menu& menu, int16_t flags = 0, Menu* defaultItem = nullptr);
  // The same with the menu placed at (x, y), in twips of the form's client area.
  void PopupMenu(Menu& menu, int16_t flags, Menu* defaultItem, float x, float y);

  // ---- What a person does ----
  // A key pressed on the form: Tab moves the focus; otherwise KeyDown, KeyPress (for a
  // key that gives a character) and KeyUp reach the form first when KeyPreview is on,
  // then the active control; Enter clicks the default button and Esc the cancel button.
  // A pop-up menu opened by the key's KeyDown takes the key's character (no KeyPress).
  void userKey(int16_t keyCode, int16_t shiftState = 0);
  // The same for a key that types `keyAscii` on the person's keyboard (a view passes
  // what the keyboard layout gives; 0 derives the character from the key as above).
  void userKey(int16_t keyCode, int16_t shiftState, int16_t keyAscii);
  // Whether Alt with `keyCode` is the access key of a shown, enabled control: a
  // command button, check box or option button (clicked), a label or a frame (the
  // focus moves to the next control after it in tab order), a tab of a tabbed dialog
  // (clicked). A view lets such a key
  // reach the model before opening a menu title with the same letter.
  bool hasAccessKey(int16_t keyCode) const;
  // A character typed on the form (KeyPress on the active control and its reaction).
  void userChar(int16_t keyAscii);
  // The window's close box: Unload with the reason FormControlMenu.
  void userClose();

  // ---- Events ----
  Event<void()> Load, Activate, Deactivate, Paint, Resize, Initialize, Terminate;
  Event<void(int16_t& Cancel, int16_t UnloadMode)> QueryUnload;
  Event<void(int16_t& Cancel)> Unload;

  Form* hostForm() const override { return const_cast<Form*>(this); }
  bool hostShown() const override { return isShown(); }
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 protected:
  const MemberTable& members() const override;
  void resized() override { fire(Resize); }

 private:
  friend class Control;
  friend class ControlHost;
  friend void Load(Form& form);
  friend bool Unload(Form& form, int16_t mode);

  void loadForm();
  bool unloadForm(int16_t mode);
  void activate();
  void moveFocus(Control* to);
  Control* defaultButton(bool cancel) const;
  void popup(Menu& menu, int16_t flags, Menu* defaultItem, const float* at);
  void routeKey(int16_t keyCode, int16_t shiftState, bool charToo, int16_t typed = 0);
  Control* accessKeyControl(int16_t keyCode) const;
  bool useAccessKey(int16_t keyCode);

  std::string caption_;
  bool topMost_ = false;
  int16_t borderStyle_ = borderStyle::Sizable;
  rt::Ref<rt::Object> icon_;
  bool keyPreview_ = false;
  bool controlBox_ = true, minButton_ = true, maxButton_ = true;
  int16_t startUpPosition_ = 3;  // the window system's default
  int32_t helpContextId_ = 0;
  bool loaded_ = false;
  int modalDepth_ = 0;
  Control* active_ = nullptr;
};

// The Load and Unload statements. Unload returns false when QueryUnload or Unload
// cancelled.
void Load(Form& form);
bool Unload(Form& form, int16_t mode = unloadMode::FormCode);

// The loaded forms of this thread in load order, and the active one.
std::vector<Form*> loadedForms();
Form* activeForm();
// The innermost form shown modally now, null when none.
Form* modalForm();

}  // namespace forms

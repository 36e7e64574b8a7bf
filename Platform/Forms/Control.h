// The base of every control of the forms model.
//
// A control belongs to one host (a form, or a user control for its constituent
// controls) and optionally sits in a container (frame, picture box, tabbed dialog).
// Its properties have getters and setters named as in the original runtime, and the
// same properties answer late-bound calls by name. Events are callbacks a host
// connects; they run synchronously inside the operation that causes them, and a
// property set by code raises them exactly as the same change made by a person.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Forms/Color.h"
#include "Platform/Forms/Event.h"
#include "Platform/Forms/Font.h"
#include "Platform/Forms/Members.h"
#include "Platform/Runtime/Object.h"

namespace forms {

class Form;
class ControlHost;

// Mouse pointers (the values of MousePointer).
namespace pointer {
inline constexpr int16_t Default = 0, Arrow = 1, Cross = 2, IBeam = 3, Hourglass = 11, NoDrop = 12;
}  // namespace pointer

// Mouse buttons of the mouse events.
namespace button {
inline constexpr int16_t Left = 1, Right = 2, Middle = 4;
}  // namespace button

// Calls an event callback when one is connected. The callback is copied first, so
// that a handler may replace or clear itself.
template <class F, class... A>
void fire(const F& event, A&&... args) {
  if (event) {
    F handler = event;
    handler(std::forward<A>(args)...);
  }
}

class Control : public virtual rt::Object {
 public:
  using KeyEvent = Event<void(int16_t& KeyCode, int16_t Shift)>;
  using KeyPressEvent = Event<void(int16_t& KeyAscii)>;
  using MouseEvent = Event<void(int16_t Button, int16_t Shift, float X, float Y)>;

  // ---- Identity and place ----
  const std::string& Name() const { return name_; }
  // The element's index in its control array; -1 for a control that is in none.
  int16_t Index() const { return index_; }
  // The form the control is on (through its user control for a constituent control).
  Form* form() const;
  ControlHost* host() const { return host_; }
  // The frame, picture box, tabbed dialog or user control that holds it; null when it
  // sits directly on its host.
  Control* Container() const { return container_; }
  void setContainer(Control* container) { container_ = container; }
  // The tab of a tabbed-dialog container the control is placed on.
  int16_t tabPage() const { return tabPage_; }
  void setTabPage(int16_t tab) { tabPage_ = tab; }
  // The window's handle: a number unique in the process, which clients pass as the
  // owner of dialogs.
  int32_t hWnd() const { return hWnd_; }
  const std::string& Tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // ---- Geometry, in twips ----
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void setLeft(int32_t v) { Move(v, top_, width_, height_); }
  void setTop(int32_t v) { Move(left_, v, width_, height_); }
  void setWidth(int32_t v) { Move(left_, top_, v, height_); }
  void setHeight(int32_t v) { Move(left_, top_, width_, v); }
  // Moves and sizes; a negative width or height raises 380. A change of size runs resized().
  void Move(int32_t left, int32_t top, int32_t width, int32_t height);

  // ---- State ----
  // The control's own Visible flag; whether it can be seen also depends on its
  // containers and its form (isShown).
  bool Visible() const { return visible_; }
  virtual void setVisible(bool visible);
  virtual bool isShown() const;
  bool Enabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  // Enabled itself and every container up to the host.
  bool isEnabledThrough() const;
  int16_t TabIndex() const;
  void setTabIndex(int16_t index);
  bool TabStop() const { return tabStop_; }
  void setTabStop(bool on) { tabStop_ = on; }
  OleColor BackColor() const { return backColor_; }
  void setBackColor(OleColor c) { backColor_ = c; }
  OleColor ForeColor() const { return foreColor_; }
  void setForeColor(OleColor c) { foreColor_ = c; }
  const Font& font() const { return font_; }
  Font& font() { return font_; }
  int16_t MousePointer() const { return mousePointer_; }
  void setMousePointer(int16_t p) { mousePointer_ = p; }
  const std::string& ToolTipText() const { return toolTip_; }
  void setToolTipText(std::string t) { toolTip_ = std::move(t); }

  // ---- Focus ----
  // Whether this kind of control takes the focus at all (labels, lines, frames do not).
  virtual bool canHaveFocus() const { return false; }
  // Whether it can take it now: shown, enabled through its containers, on a shown form.
  bool canReceiveFocus() const;
  // Gives it the focus: the control that had it gets LostFocus, then this one GotFocus.
  // Raises 5 when the control cannot receive the focus now.
  void SetFocus();
  bool hasFocus() const;

  // Paints the control again (the kinds with a Paint event raise it).
  virtual void Refresh() {}

  // ---- What a person does (the view and the scripted user call these) ----
  // A person's mouse on the control, in the order a real one gives them. A press:
  // MouseDown, then (left button) the focus where the kind takes it and the control
  // can still receive it. A release: MouseUp. A left press and release over the
  // control are then its click: userClickAction.
  void userMouseDown(int16_t button, int16_t shift = 0, float x = 0.0f, float y = 0.0f);
  void userMouseUp(int16_t button, int16_t shift = 0, float x = 0.0f, float y = 0.0f);
  // The kind's own reaction to a click: Click (a check box toggles, an option button
  // turns on, each raising Click itself).
  virtual void userClickAction();
  // A whole click with the left button: press, release, the kind's reaction.
  void userClick();
  // The kind's reaction to a key after its KeyDown (navigation in a text box...).
  virtual void keyDownDefault(int16_t keyCode, int16_t shiftState);
  // The kind's reaction to a character after its KeyPress (typing into a text box...).
  virtual void keyPressDefault(int16_t keyAscii);

  // ---- Events ----
  Event<void()> Click, DblClick, GotFocus, LostFocus;
  KeyEvent KeyDown, KeyUp;
  KeyPressEvent KeyPress;
  MouseEvent MouseDown, MouseUp, MouseMove;

  // ---- Late binding ----
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

  // The host of a user control's constituent controls; null for other kinds.
  virtual ControlHost* ownHost() { return nullptr; }
  // Containers (frames, picture boxes, tabbed dialogs, user controls) hold other controls.
  virtual bool isContainer() const { return false; }
  // Whether a contained control shows through this container (a tabbed dialog shows
  // only the controls of its current tab).
  virtual bool showsChild(const Control&) const { return true; }

 protected:
  Control();
  ~Control() override;

  // The kind's member table.
  virtual const MemberTable& members() const = 0;
  // Runs after a change of size (user controls and picture boxes raise Resize).
  virtual void resized() {}
  // Focus notifications for the kinds that react to them.
  virtual void focusGained() {}
  virtual void focusLost() {}

  // Member groups every kind combines.
  template <class T>
  static void addIdentityMembers(MemberBuilder<T>& b);
  template <class T>
  static void addWindowMembers(MemberBuilder<T>& b);
  template <class T>
  static void addFontMembers(MemberBuilder<T>& b);
  template <class T>
  static void addColorMembers(MemberBuilder<T>& b);

 private:
  friend class ControlHost;
  friend class ControlArrayBase;
  friend class Form;

  std::string name_;
  int32_t hWnd_;
  int16_t index_ = -1;
  ControlHost* host_ = nullptr;
  Control* container_ = nullptr;
  int16_t tabPage_ = 0;
  std::string tag_;
  int32_t left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = true;
  OleColor backColor_ = color::ButtonFace;
  OleColor foreColor_ = color::ButtonText;
  Font font_;
  int16_t mousePointer_ = pointer::Default;
  std::string toolTip_;
};

}  // namespace forms

#include "Platform/Forms/ControlMembers.h"

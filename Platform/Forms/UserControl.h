// A user control: a control made of constituent controls, sited on a form (or in
// another user control) by a host.
//
// Its life as the host drives it: Initialize when sited; then InitProperties for a
// newly placed control or ReadProperties from the host's property bag; Resize; Show
// when its form is shown; at the form's unload WriteProperties into the bag the
// host keeps, then Terminate; a later load of the form starts it again with
// Initialize and ReadProperties from that bag. The focus entering one of its
// constituents from outside raises EnterFocus, leaving them ExitFocus; GotFocus and
// LostFocus are for the control itself (when it has no constituent that takes the
// focus). Ambient properties come from the host (UserMode is False in a designer);
// the Extender is the control as the host sees it (name, place, visibility, tag),
// falling through to the control's own members.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Forms/ControlHost.h"
#include "Platform/Forms/PropertyBag.h"
#include "Platform/Runtime/Dispatch.h"

namespace forms {

struct AmbientProperties {
  bool UserMode = true;
  std::string DisplayName;
  OleColor BackColor = color::ButtonFace;
  OleColor ForeColor = color::ButtonText;
  Font font;
};

class UserControl : public Control, public ControlHost {
 public:
  static constexpr bool kTakesFocus = true;
  UserControl();
  ~UserControl() override;
  std::string typeName() const override { return "UserControl"; }

  // The control takes the focus itself only when none of its constituents can.
  bool canHaveFocus() const override { return CanGetFocus(); }
  bool CanGetFocus() const { return canGetFocus_; }
  void setCanGetFocus(bool on) { canGetFocus_ = on; }

  AmbientProperties& Ambient() { return ambient_; }
  const AmbientProperties& Ambient() const { return ambient_; }
  // The control as its host sees it.
  rt::Ref<rt::Object> Extender();
  // The extender's Default and Cancel: while set, Enter (Esc) on the form reaches the
  // control's own default (cancel) button among its constituents.
  bool ExtenderDefault() const { return extenderDefault_; }
  void setExtenderDefault(bool on) { extenderDefault_ = on; }
  bool ExtenderCancel() const { return extenderCancel_; }
  void setExtenderCancel(bool on) { extenderCancel_ = on; }
  // Tells the host that a persistent property changed.
  void PropertyChanged(const std::string& name) { fire(PropertyChangedNotify, name); }

  // ---- Life, as the host drives it ----
  // Runs Initialize, then ReadProperties from `bag` (InitProperties without one), then Resize.
  void site(PropertyBag* bag);
  // Writes the properties into the host's bag, then Terminate. Also when the form unloads.
  void terminate();
  // The bag the host keeps for this control (filled at terminate).
  const rt::Ref<PropertyBag>& savedProperties() const { return bag_; }
  bool terminated() const { return terminated_; }
  // The form was shown or hidden.
  void formShown();
  void formHidden();
  void Refresh() override { fire(Paint); }

  // ---- Events ----
  Event<void()> Initialize, InitProperties, Resize, Show, Hide, EnterFocus, ExitFocus, Paint, Terminate;
  Event<void(PropertyBag& PropBag)> ReadProperties, WriteProperties;
  // For the host: a persistent property changed.
  Event<void(const std::string& PropertyName)> PropertyChangedNotify;

  // ---- As a host of constituent controls ----
  ControlHost* ownHost() override { return this; }
  bool isContainer() const override { return true; }
  Form* hostForm() const override { return form(); }
  bool hostShown() const override { return isShown(); }
  Control* hostControl() const override { return const_cast<UserControl*>(this); }
  void focusEntered() override { fire(EnterFocus); }
  void focusExited() override { fire(ExitFocus); }

 protected:
  const MemberTable& members() const override;
  void resized() override { fire(Resize); }

 private:
  bool canGetFocus_ = true;
  bool shown_ = false;
  bool terminated_ = true;
  bool extenderDefault_ = false, extenderCancel_ = false;
  AmbientProperties ambient_;
  rt::Ref<PropertyBag> bag_;
};

// Late binding of a user control with a dispatch map of its own (`own`): its members
// stand before those every user control has. A control's idOfName and invoke
// overrides call these.
template <class Self>
int32_t idOfOwnMember(Self& self, const rt::DispatchMap<Self>& own, const std::string& name) {
  const int32_t id = own.idOfName(name);
  return id != rt::DISPID_UNKNOWN ? id : self.UserControl::idOfName(name);
}
template <class Self>
rt::Variant invokeOwnMember(Self& self, const rt::DispatchMap<Self>& own, int32_t dispid, rt::InvokeKind kind,
                            std::vector<rt::Variant>& args) {
  if (own.has(dispid)) return own.invoke(self, dispid, kind, args);
  return self.UserControl::invoke(dispid, kind, args);
}

// Sites a new user control of kind T on a host: added like any control, then started
// with the host's property bag (null for a newly placed control).
template <class T>
T& siteUserControl(ControlHost& host, const std::string& name, PropertyBag* bag = nullptr,
                   Control* container = nullptr) {
  T& c = host.add<T>(name, container);
  c.site(bag);
  return c;
}

// Sites a user control that a component library made (created by program identifier,
// as hosts create controls): the object must be a user control, else 13.
UserControl& siteUserControl(ControlHost& host, const rt::Ref<rt::Object>& control, const std::string& name,
                             PropertyBag* bag = nullptr, Control* container = nullptr);

// Sites a user control that a component library serves, created by its program
// identifier as a host form creates a late-bound control: 429 when the identifier
// is not registered, 13 when the object is no user control.
UserControl& siteUserControl(ControlHost& host, const std::string& progId, const std::string& name,
                             PropertyBag* bag = nullptr, Control* container = nullptr);

}  // namespace forms

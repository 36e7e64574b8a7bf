// What holds controls: a form, or a user control for its constituent controls.
// It keeps them in load order (its Controls collection), in tab order, and its
// control arrays by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/Forms/Control.h"
#include "Platform/Runtime/Collection.h"

namespace forms {

class ControlArrayBase;
template <class T>
class ControlArray;

class ControlHost {
 public:
  virtual ~ControlHost();

  // Places a new control of kind T on the host, in `container` when given. It comes
  // last in load order and in tab order.
  template <class T>
  T& add(const std::string& name, Control* container = nullptr) {
    rt::Ref<T> c = rt::make<T>();
    adopt(*c, name, -1, container);
    return *c;
  }
  // Places a control made elsewhere (a user control created by program identifier)
  // on the host, as add() does.
  Control& place(rt::Ref<Control> c, const std::string& name, Control* container = nullptr) {
    adopt(*c, name, -1, container);
    return *c;
  }
  // Places element 0 of a new control array.
  template <class T>
  ControlArray<T>& addArray(const std::string& name, Control* container = nullptr);

  // The controls in load order (dynamically loaded array elements included).
  const std::vector<rt::Ref<Control>>& controls() const { return controls_; }
  // A control by name (not an array element); null when there is none.
  Control* findControl(const std::string& name) const;
  // A control by name with its kind; raises 730 ("Control not found") when absent.
  template <class T>
  T& control(const std::string& name) const {
    T* t = dynamic_cast<T*>(findControl(name));
    if (!t) controlNotFound(name);
    return *t;
  }
  ControlArrayBase* findArray(const std::string& name) const;

  // The Controls collection as an automation object: Count, Item by 0-based index or name.
  rt::Ref<rt::Object> Controls();

  // The host's own controls in tab order.
  const std::vector<Control*>& tabList() const { return tabList_; }
  // The form on which the host's controls are (the form itself, or the user control's form).
  virtual Form* hostForm() const = 0;
  // Whether the host is shown (the form is, or the user control is).
  virtual bool hostShown() const = 0;
  // The user control whose constituents these are; null for a form.
  virtual Control* hostControl() const { return nullptr; }
  // The focus enters one of the host's controls from outside, or leaves them all.
  virtual void focusEntered() {}
  virtual void focusExited() {}

 protected:
  // Drops every control (the host ends).
  void clearControls();

 private:
  friend class Control;
  friend class ControlArrayBase;
  template <class T>
  friend class ControlArray;

  void adopt(Control& c, const std::string& name, int16_t index, Control* container);
  void registerArray(rt::Ref<ControlArrayBase> array);
  void remove(Control& c);
  int16_t tabIndexOf(const Control& c) const;
  void moveInTabOrder(Control& c, int16_t index);
  [[noreturn]] static void controlNotFound(const std::string& name);

  std::vector<rt::Ref<Control>> controls_;
  std::vector<Control*> tabList_;
  std::map<std::string, rt::Ref<ControlArrayBase>> arrays_;  // by lower-case name
};

}  // namespace forms

#include "Platform/Forms/ControlArray.h"

namespace forms {

template <class T>
ControlArray<T>& ControlHost::addArray(const std::string& name, Control* container) {
  rt::Ref<ControlArray<T>> a = rt::make<ControlArray<T>>(*this, name, container);
  registerArray(a);
  a->addElement(0);
  return *a;
}

}  // namespace forms

// Control arrays: controls of one kind sharing a name, told apart by Index. Elements
// placed at design time stay; Load adds an element at run time as a copy of the
// array's first element (hidden, last in tab order) and Unload removes it again.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Forms/Control.h"
#include "Platform/Runtime/Collection.h"

namespace forms {

// The runtime's errors of control arrays.
namespace err {
inline constexpr int32_t ElementNotFound = 340;     // "Control array element 'n' doesn't exist"
inline constexpr int32_t AlreadyLoaded = 360;       // "Object already loaded"
inline constexpr int32_t CannotUnloadDesigned = 362;  // "Can't unload controls created at design time"
inline constexpr int32_t ControlNotFound = 730;     // "Control not found"
}  // namespace err

class ControlArrayBase : public rt::Enumerable {
 public:
  const std::string& Name() const { return name_; }
  int16_t Count() const { return static_cast<int16_t>(elements_.size()); }
  int16_t LBound() const;
  int16_t UBound() const;
  // An element, null when not loaded.
  Control* element(int16_t index) const;
  // An element; raises 340 when not loaded.
  Control& Item(int16_t index) const;
  // The indexes loaded, in ascending order.
  std::vector<int16_t> indexes() const;

  // Loads a new element as a copy of the lowest element: every read-write property
  // but Visible (False) and TabIndex (last); 360 when the index is loaded already.
  Control& Load(int16_t index);
  // Unloads a run-time element; 362 for an element placed at design time, 340 for
  // one that is not loaded.
  void Unload(int16_t index);

  std::vector<rt::Variant> enumerate() override;
  std::string typeName() const override { return "Object"; }
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 protected:
  ControlArrayBase(ControlHost& host, std::string name, Control* container)
      : host_(host), name_(std::move(name)), container_(container) {}
  // Places a design-time element.
  Control& place(int16_t index);
  virtual rt::Ref<Control> make() const = 0;
  // Connects the host's handlers to a new element.
  virtual void wireElement(Control& c) = 0;

 private:
  friend class ControlHost;
  void forget(const Control& c);

  ControlHost& host_;
  std::string name_;
  Control* container_;
  std::map<int16_t, Control*> elements_;
  std::map<int16_t, bool> designed_;
};

template <class T>
class ControlArray : public ControlArrayBase {
 public:
  ControlArray(ControlHost& host, std::string name, Control* container)
      : ControlArrayBase(host, std::move(name), container) {}

  T& operator[](int16_t index) const { return static_cast<T&>(Item(index)); }
  T& Load(int16_t index) { return static_cast<T&>(ControlArrayBase::Load(index)); }
  // Places a further element at design time.
  T& addElement(int16_t index) { return static_cast<T&>(place(index)); }

  // Connects event handlers to every element, those loaded later included (the
  // event procedures of an array are shared by its elements, which tell themselves
  // apart by Index).
  void wire(std::function<void(T&)> connect) {
    wiring_.push_back(connect);
    for (int16_t i : indexes()) connect((*this)[i]);
  }

 protected:
  rt::Ref<Control> make() const override { return rt::Ref<Control>(rt::make<T>()); }
  void wireElement(Control& c) override {
    for (auto& w : wiring_) w(static_cast<T&>(c));
  }

 private:
  std::vector<std::function<void(T&)>> wiring_;
};

}  // namespace forms

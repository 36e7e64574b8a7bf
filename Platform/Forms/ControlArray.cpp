/*
 * Keeps the elements of a control array in a map ordered by index. The host holds the owning
 * references and the map only plain pointers, so a new element is adopted by the host before it is
 * recorded here, and unloading drops the map entries before the host lets go. A parallel map
 * remembers which elements were placed at design time, and those refuse to be unloaded.
 */
#include "Platform/Forms/ControlHost.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace forms {

// An empty array gives 0 here and -1 from UBound, so a loop from one to the other runs zero times.
// Gaps are allowed: with indexes 0, 2 and 5, UBound is 5 while Count is 3.
int16_t ControlArrayBase::LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }

int16_t ControlArrayBase::UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }

Control* ControlArrayBase::element(int16_t index) const {
  auto it = elements_.find(index);
  return it == elements_.end() ? nullptr : it->second;
}

Control& ControlArrayBase::Item(int16_t index) const {
  Control* c = element(index);
  if (!c) {
    rt::raise(err::ElementNotFound, "", "Control array element '" + std::to_string(index) + "' doesn't exist");
  }
  return *c;
}

std::vector<int16_t> ControlArrayBase::indexes() const {
  std::vector<int16_t> out;
  for (const auto& [i, c] : elements_) out.push_back(i);
  return out;
}

Control& ControlArrayBase::place(int16_t index) {
  if (element(index)) rt::raise(err::AlreadyLoaded);
  rt::Ref<Control> c = make();
  host_.adopt(*c, name_, index, container_);
  elements_[index] = c.get();
  designed_[index] = true;
  wireElement(*c);
  return *c;
}

Control& ControlArrayBase::Load(int16_t index) {
  if (index < 0) rt::raise(rt::err::InvalidPropertyArrayIndex);
  if (element(index)) rt::raise(err::AlreadyLoaded);
  // The model is the lowest loaded element. In an empty array LBound() is 0 and Item raises
  // ElementNotFound.
  Control& first = Item(LBound());
  rt::Ref<Control> c = make();
  host_.adopt(*c, name_, index, first.Container());
  c->setTabPage(first.tabPage());
  elements_[index] = c.get();
  designed_[index] = false;
  // Copy what the first element holds, as the runtime does; a value the new element
  // refuses (a list index into its empty list) is left at its default.
  for (const std::string& name : first.members().copyable) {
    // adopt has already put the new element last in the tab order; copying TabIndex would move it
    // to the first element's place.
    if (name == "Visible" || name == "TabIndex") continue;
    try {
      rt::setProperty(c.get(), name, rt::getProperty(&first, name));
    } catch (const rt::Error&) {
    }
  }
  // Written directly, so neither notifyChanged nor the focus check of setVisible runs.
  c->visible_ = false;
  // Connected after the copying, so events raised by setting the properties do not reach these
  // handlers.
  wireElement(*c);
  return *c;
}

void ControlArrayBase::Unload(int16_t index) {
  // Item raises for an index that is not loaded, so the lookup in designed_ below cannot create an
  // entry.
  Control& c = Item(index);
  if (designed_[index]) rt::raise(err::CannotUnloadDesigned);
  rt::Ref<Control> keep(&c);
  elements_.erase(index);
  designed_.erase(index);
  host_.remove(c);
}

std::vector<rt::Variant> ControlArrayBase::enumerate() {
  std::vector<rt::Variant> items;
  for (const auto& [i, c] : elements_) items.emplace_back(rt::Ref<rt::Object>(c));
  return items;
}

int32_t ControlArrayBase::idOfName(const std::string& name) {
  std::string key = rt::memberKey(name);
  // Item is the default member, so a late-bound call on the array object itself with an index
  // gives the element.
  if (key == "item") return rt::DISPID_VALUE;
  if (key == "count") return 1;
  if (key == "lbound") return 2;
  if (key == "ubound") return 3;
  return rt::DISPID_UNKNOWN;
}

rt::Variant ControlArrayBase::invoke(int32_t dispid, rt::InvokeKind, std::vector<rt::Variant>& args) {
  switch (dispid) {
    case rt::DISPID_VALUE:
      return rt::Variant(rt::Ref<rt::Object>(&Item(rt::CInt(rt::arg(args, 0)))));
    case 1:
      return rt::Variant(Count());
    case 2:
      return rt::Variant(LBound());
    case 3:
      return rt::Variant(UBound());
    default:
      rt::raise(rt::err::NoSuchMember);
  }
}

}  // namespace forms

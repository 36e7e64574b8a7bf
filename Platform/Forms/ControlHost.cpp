/*
 * Keeps a host's controls in two lists: owning references in load order and plain pointers in tab
 * order. adopt enters a control in both and sets its back pointer, and remove undoes this after
 * moving the focus away. The Controls collection copies nothing but reads the host's list at each
 * call, so it follows loads and unloads.
 */
#include "Platform/Forms/ControlHost.h"

#include <algorithm>

#include "Platform/Forms/Form.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Text.h"

namespace forms {
namespace {

// The Controls collection: a view of the host's controls in load order, indexed from 0.
class ControlCollection : public rt::Enumerable {
 public:
  // Only a reference is held, which does not keep the host alive; the collection may be used only
  // while the host exists.
  explicit ControlCollection(ControlHost& host) : host_(host) {}

  std::vector<rt::Variant> enumerate() override {
    std::vector<rt::Variant> items;
    for (const auto& c : host_.controls()) items.emplace_back(rt::Ref<rt::Object>(c.get()));
    return items;
  }
  std::string typeName() const override { return "Object"; }
  int32_t idOfName(const std::string& name) override {
    std::string key = rt::memberKey(name);
    if (key == "item") return rt::DISPID_VALUE;
    if (key == "count") return 1;
    return rt::DISPID_UNKNOWN;
  }
  rt::Variant invoke(int32_t dispid, rt::InvokeKind, std::vector<rt::Variant>& args) override {
    const auto& list = host_.controls();
    if (dispid == 1) return rt::Variant(static_cast<int32_t>(list.size()));
    if (dispid != rt::DISPID_VALUE) rt::raise(rt::err::NoSuchMember);
    const rt::Variant& index = rt::arg(args, 0);
    // A string is looked up as a name, never as a number. Single controls come first; findControl
    // skips array elements, so the name of an array leads to the array object.
    if (index.type() == rt::VarType::String) {
      if (Control* c = host_.findControl(index.asString())) return rt::Variant(rt::Ref<rt::Object>(c));
      if (ControlArrayBase* a = host_.findArray(index.asString())) return rt::Variant(rt::Ref<rt::Object>(a));
      rt::raise(err::ControlNotFound);
    }
    int32_t i = rt::CLng(index);
    // With three controls, 0 to 2 are valid and 3 raises.
    if (i < 0 || i >= static_cast<int32_t>(list.size())) rt::raise(rt::err::SubscriptOutOfRange);
    return rt::Variant(rt::Ref<rt::Object>(list[static_cast<size_t>(i)].get()));
  }

 private:
  ControlHost& host_;
};

}  // namespace

ControlHost::~ControlHost() = default;

void ControlHost::clearControls() {
  tabList_.clear();
  arrays_.clear();
  // A control may outlive the host through a reference held elsewhere. With its host cleared,
  // form() gives null instead of following a dangling pointer.
  for (auto& c : controls_) c->host_ = nullptr;
  controls_.clear();
}

// Nothing here checks for duplicates, so a control must be adopted only once; a second call would
// enter it twice in both lists.
void ControlHost::adopt(Control& c, const std::string& name, int16_t index, Control* container) {
  c.name_ = name;
  c.index_ = index;
  c.host_ = this;
  c.container_ = container;
  controls_.emplace_back(&c);
  tabList_.push_back(&c);
}

void ControlHost::registerArray(rt::Ref<ControlArrayBase> array) { arrays_[rt::memberKey(array->Name())] = array; }

// Does not touch arrays_; ControlArrayBase::Unload erases its own entries before it calls this.
void ControlHost::remove(Control& c) {
  Form* f = hostForm();
  if (f && f->active_ == &c) {
    // The focus goes on to the next tab stop, as when the control is hidden.
    Control* next = f->nextTabStop(&c, false);
    // The control is still in the tab list at this point, so the search may hand back the control
    // itself; null is passed then, so that the focus does not stay on a control that is leaving.
    f->moveFocus(next == &c ? nullptr : next);
  }
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), &c), tabList_.end());
  c.host_ = nullptr;
  // Erasing the last reference may delete the control: it goes last.
  auto it = std::find_if(controls_.begin(), controls_.end(), [&](const rt::Ref<Control>& r) { return r.get() == &c; });
  if (it != controls_.end()) controls_.erase(it);
}

Control* ControlHost::findControl(const std::string& name) const {
  for (const auto& c : controls_) {
    if (c->Index() < 0 && rt::equalsNoCase(c->Name(), name)) return c.get();
  }
  return nullptr;
}

ControlArrayBase* ControlHost::findArray(const std::string& name) const {
  auto it = arrays_.find(rt::memberKey(name));
  return it == arrays_.end() ? nullptr : it->second.get();
}

void ControlHost::controlNotFound(const std::string& name) {
  rt::raise(err::ControlNotFound, "", "Control '" + name + "' not found");
}

rt::Ref<rt::Object> ControlHost::Controls() { return rt::Ref<rt::Object>(rt::make<ControlCollection>(*this)); }

// Positions count within this host only. A control that is not in the list gives the list's size.
int16_t ControlHost::tabIndexOf(const Control& c) const {
  auto it = std::find(tabList_.begin(), tabList_.end(), &c);
  return static_cast<int16_t>(it - tabList_.begin());
}

void ControlHost::moveInTabOrder(Control& c, int16_t index) {
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), &c), tabList_.end());
  // The index applies to the list without the control: in A B C D, moving A to 2 gives B C A D. An
  // index past the end puts it last. setTabIndex has already refused negatives, which the cast
  // would turn into huge values.
  size_t at = std::min(static_cast<size_t>(index), tabList_.size());
  tabList_.insert(tabList_.begin() + static_cast<std::ptrdiff_t>(at), &c);
}

}  // namespace forms

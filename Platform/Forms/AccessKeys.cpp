#include "Platform/Forms/AccessKeys.h"

#include <algorithm>
#include <vector>

#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Frame.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/OptionButton.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Runtime/Ascii.h"

namespace forms {
namespace {

// The caption of a kind of control that has an access key; none for other kinds.
const std::string* captionOf(const Control& c) {
  if (auto* l = dynamic_cast<const Label*>(&c)) return &l->Caption();
  if (auto* f = dynamic_cast<const Frame*>(&c)) return &f->Caption();
  if (auto* b = dynamic_cast<const CommandButton*>(&c)) return &b->Caption();
  if (auto* k = dynamic_cast<const CheckBox*>(&c)) return &k->Caption();
  if (auto* o = dynamic_cast<const OptionButton*>(&c)) return &o->Caption();
  return nullptr;
}

// Every control of a host in tab order, those inside user controls at their place.
void collectTabOrder(const ControlHost& host, std::vector<Control*>& out) {
  for (Control* c : host.tabList()) {
    out.push_back(c);
    if (ControlHost* inner = c->ownHost()) collectTabOrder(*inner, out);
  }
}

// The shown, enabled tab of a tabbed dialog whose caption marks the key; -1 for none.
int16_t tabWithKey(const Control& c, int16_t keyCode) {
  auto* tabs = dynamic_cast<const TabbedDialog*>(&c);
  for (int16_t i = 0; tabs && i < tabs->Tabs(); ++i) {
    if (tabs->TabVisible(i) && tabs->TabEnabled(i) && accessKeyOf(tabs->TabCaption(i)) == keyCode) return i;
  }
  return -1;
}

// Labels and frames take no focus: their access key moves it to the next control in
// tab order after them that can take it.
bool passesFocusOn(const Control& c) { return dynamic_cast<const Label*>(&c) || dynamic_cast<const Frame*>(&c); }

}  // namespace

int16_t accessKeyOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const char ch = caption[i + 1];
    return rt::isAsciiAlnum(ch) ? static_cast<int16_t>(rt::asciiUpper(ch)) : int16_t{0};
  }
  return 0;
}

// The shown, enabled control whose caption marks the key: the first after the active
// control in tab order, so that a key shared by several controls cycles through them.
Control* Form::accessKeyControl(int16_t keyCode) const {
  if (keyCode == 0) return nullptr;
  std::vector<Control*> order;
  collectTabOrder(*this, order);
  auto from = std::find(order.begin(), order.end(), active_);
  size_t start = from == order.end() ? 0 : static_cast<size_t>(from - order.begin()) + 1;
  for (size_t n = 0; n < order.size(); ++n) {
    Control* c = order[(start + n) % order.size()];
    const std::string* caption = captionOf(*c);
    bool marks = caption ? accessKeyOf(*caption) == keyCode : tabWithKey(*c, keyCode) >= 0;
    if (marks && c->isShown() && c->isEnabledThrough()) return c;
  }
  return nullptr;
}

bool Form::hasAccessKey(int16_t keyCode) const { return accessKeyControl(keyCode) != nullptr; }

bool Form::useAccessKey(int16_t keyCode) {
  Control* c = accessKeyControl(keyCode);
  if (!c) return false;
  rt::Ref<Control> keep(c);
  if (auto* tabs = dynamic_cast<TabbedDialog*>(c)) {
    tabs->userClickTab(tabWithKey(*tabs, keyCode));  // a tab's key brings its tab to the front
    return true;
  }
  if (!passesFocusOn(*c)) {
    c->userClick();
    return true;
  }
  std::vector<Control*> order;
  collectTabOrder(*this, order);
  std::vector<Control*> stops = tabStops();
  auto at = std::find(order.begin(), order.end(), c);
  for (size_t n = 1; n < order.size(); ++n) {
    Control* next = order[(static_cast<size_t>(at - order.begin()) + n) % order.size()];
    if (std::find(stops.begin(), stops.end(), next) != stops.end()) {
      moveFocus(next);
      break;
    }
  }
  return true;
}

}  // namespace forms

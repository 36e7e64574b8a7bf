#include "Platform/Forms/TabbedDialog.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Form.h"
#include "Platform/Runtime/Error.h"

namespace forms {

TabbedDialog::TabbedDialog() { setTabs(3); }

const TabbedDialog::Page& TabbedDialog::at(int16_t tab) const {
  if (tab < 0 || tab >= Tabs()) rt::raise(rt::err::InvalidPropertyValue);
  return tabs_[static_cast<size_t>(tab)];
}

TabbedDialog::Page& TabbedDialog::at(int16_t tab) {
  if (tab < 0 || tab >= Tabs()) rt::raise(rt::err::InvalidPropertyValue);
  return tabs_[static_cast<size_t>(tab)];
}

void TabbedDialog::setTabs(int16_t count) {
  if (count < 1) rt::raise(rt::err::InvalidPropertyValue);
  while (Tabs() < count) tabs_.push_back(Page{"Tab " + std::to_string(Tabs()), true, true});
  tabs_.resize(static_cast<size_t>(count));
  if (tab_ >= count) setTab(static_cast<int16_t>(count - 1));
}

void TabbedDialog::setTab(int16_t tab) {
  at(tab);
  if (tab == tab_) return;
  int16_t previous = tab_;
  tab_ = tab;
  notifyChanged(*this);
  // The focus cannot stay on a control that went out of view with its tab.
  Form* f = form();
  if (f && f->ActiveControl() && !f->ActiveControl()->canReceiveFocus()) {
    if (canReceiveFocus()) SetFocus();
  }
  fire(TabClick, previous);
}

void TabbedDialog::userClickTab(int16_t tab) {
  if (!TabVisible(tab) || !TabEnabled(tab)) return;
  if (canReceiveFocus() && !hasFocus()) SetFocus();
  setTab(tab);
}

const MemberTable& TabbedDialog::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<TabbedDialog> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Tab", [](TabbedDialog& c) { return c.Tab(); },
                  [](TabbedDialog& c, const rt::Variant& v) { c.setTab(rt::CInt(v)); });
    b.prop("Tabs", [](TabbedDialog& c) { return c.Tabs(); },
           [](TabbedDialog& c, const rt::Variant& v) { c.setTabs(rt::CInt(v)); });
    b.prop("TabsPerRow", [](TabbedDialog& c) { return c.TabsPerRow(); },
           [](TabbedDialog& c, const rt::Variant& v) { c.setTabsPerRow(rt::CInt(v)); });
    auto index = [](const Args& a) { return rt::CInt(rt::arg(a, 0)); };
    b.indexed(
        "TabCaption", [index](TabbedDialog& c, const Args& a) { return c.TabCaption(index(a)); },
        [index](TabbedDialog& c, const Args& a, const rt::Variant& v) { c.setTabCaption(index(a), rt::CStr(v)); });
    b.indexed(
        "TabVisible", [index](TabbedDialog& c, const Args& a) { return c.TabVisible(index(a)); },
        [index](TabbedDialog& c, const Args& a, const rt::Variant& v) { c.setTabVisible(index(a), rt::CBool(v)); });
    b.indexed(
        "TabEnabled", [index](TabbedDialog& c, const Args& a) { return c.TabEnabled(index(a)); },
        [index](TabbedDialog& c, const Args& a, const rt::Variant& v) { c.setTabEnabled(index(a), rt::CBool(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

/*
 * Finds a menu's visible items, strips access-key markers from captions, and supplies the
 * late-bound members of menus. It also holds the process's pop-up service: popupMenus gives the
 * installed one, or a fallback that chooses nothing.
 */
#include "Platform/Forms/Menu.h"

#include "Platform/Forms/ControlHost.h"
#include "Platform/Forms/Service.h"

namespace forms {

// The list is gathered afresh from the host's controls on each call, so it follows changes to
// Visible; without a host it is empty.
std::vector<Menu*> Menu::items() const {
  std::vector<Menu*> out;
  if (!host()) return out;
  for (const auto& c : host()->controls()) {
    auto* m = dynamic_cast<Menu*>(c.get());
    if (m && m->Container() == this && m->Visible()) out.push_back(m);
  }
  return out;
}

std::string Menu::plainCaption() const {
  std::string out;
  for (size_t i = 0; i < caption_.size(); ++i) {
    if (caption_[i] == '&') {
      // A doubled marker stands for a literal ampersand and a single one is dropped: "Save &&
      // E&xit" gives "Save & Exit".
      if (i + 1 < caption_.size() && caption_[i + 1] == '&') out += caption_[++i];
      continue;
    }
    out += caption_[i];
  }
  return out;
}

const MemberTable& Menu::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<Menu> b(t);
    b.readOnly("Name", [](Menu& c) { return c.Name(); });
    b.prop("Tag", [](Menu& c) { return c.Tag(); }, [](Menu& c, const rt::Variant& v) { c.setTag(rt::CStr(v)); });
    // Caption answers both DISPID_VALUE and 3, after Name (1) and Tag (2); inserting a member
    // earlier renumbers the later ones.
    b.defaultProp("Caption", [](Menu& c) { return c.Caption(); },
                  [](Menu& c, const rt::Variant& v) { c.setCaption(rt::CStr(v)); });
    b.prop("Checked", [](Menu& c) { return c.Checked(); },
           [](Menu& c, const rt::Variant& v) { c.setChecked(rt::CBool(v)); });
    b.prop("Enabled", [](Menu& c) { return c.Enabled(); },
           [](Menu& c, const rt::Variant& v) { c.setEnabled(rt::CBool(v)); });
    b.prop("Visible", [](Menu& c) { return c.Visible(); },
           [](Menu& c, const rt::Variant& v) { c.setVisible(rt::CBool(v)); });
    return t;
  }();
  return table;
}

namespace {
class DismissingPopupMenus : public PopupMenuService {
 public:
  Menu* choose(Form&, Menu&, int16_t, Menu*) override { return nullptr; }
};
ServiceSlot<PopupMenuService>& slot() {
  // Constructed before the slot built on it, so it is also destroyed after it.
  static DismissingPopupMenus fallback;
  static ServiceSlot<PopupMenuService> s(fallback);
  return s;
}
}  // namespace

PopupMenuService& popupMenus() { return slot().current(); }
PopupMenuService* setPopupMenus(PopupMenuService* service) { return slot().install(service); }

}  // namespace forms

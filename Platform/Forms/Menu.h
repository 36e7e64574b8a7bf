// A menu or menu item. Items of a menu are the menus whose container it is, in load
// order; a menu shown as a pop-up is modal (Form::PopupMenu).
#pragma once

#include <string>
#include <vector>

#include "Platform/Forms/Control.h"

namespace forms {

class Menu : public Control {
 public:
  static constexpr bool kTakesFocus = false;
  std::string typeName() const override { return "Menu"; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  bool Checked() const { return checked_; }
  void setChecked(bool on) { checked_ = on; }
  // The visible items of this menu, in order.
  std::vector<Menu*> items() const;
  // The caption without its access-key marker ("&Delete" reads "Delete").
  std::string plainCaption() const;

 protected:
  const MemberTable& members() const override;

 private:
  std::string caption_;
  bool checked_ = false;
};

// Shows pop-up menus to a person and returns the item chosen (null when the menu was
// dismissed). The view installs one that draws; the default dismisses every menu.
class PopupMenuService {
 public:
  virtual ~PopupMenuService() = default;
  virtual Menu* choose(Form& form, Menu& menu, int16_t flags, Menu* defaultItem) = 0;
  // The same, with the place where the menu opens: x, y in twips in the coordinates
  // of `origin` (the form when null). A service that ignores the place may keep the
  // default, which asks choose().
  virtual Menu* chooseAt(Form& form, Menu& menu, int16_t flags, Menu* defaultItem, Control* origin, int32_t x,
                         int32_t y) {
    (void)origin, (void)x, (void)y;
    return choose(form, menu, flags, defaultItem);
  }
};

PopupMenuService& popupMenus();
PopupMenuService* setPopupMenus(PopupMenuService* service);

}  // namespace forms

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
  // The item starts a new column of its pop-up menu (the window system's menu-bar
  // break), so that a long list of items stays on the screen.
  bool ColumnBreak() const { return columnBreak_; }
  void setColumnBreak(bool on) { columnBreak_ = on; }
  // The visible items of this menu, in order.
  std::vector<Menu*> items() const;
  // The caption without its access-key marker ("&Delete" reads "Delete").
  std::string plainCaption() const;

 protected:
  const MemberTable& members() const override;

 private:
  std::string caption_;
  bool checked_ = false;
  bool columnBreak_ = false;
};

// Shows pop-up menus to a person and returns the item chosen (null when the menu was
// dismissed). The view installs one that draws; the default dismisses every menu.
class PopupMenuService {
 public:
  virtual ~PopupMenuService() = default;
  virtual Menu* choose(Form& form, Menu& menu, int16_t flags, Menu* defaultItem) = 0;
  // The same with the menu at (x, y), in twips of the form's client area; a service
  // that does not place menus answers as choose().
  virtual Menu* chooseAt(Form& form, Menu& menu, int16_t flags, Menu* defaultItem, float, float) {
    return choose(form, menu, flags, defaultItem);
  }
};

PopupMenuService& popupMenus();
PopupMenuService* setPopupMenus(PopupMenuService* service);

}  // namespace forms

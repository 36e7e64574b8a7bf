// A tabbed dialog: a container with numbered tabs; a contained control belongs to
// one tab and shows only while its tab is the current one. Its type name is "SSTab",
// by which hosts find it. Setting Tab (by code or by a click on a tab) raises
// TabClick with the previous tab.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Forms/Control.h"

namespace forms {

class TabbedDialog : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  TabbedDialog();
  std::string typeName() const override { return "SSTab"; }
  bool canHaveFocus() const override { return true; }
  bool isContainer() const override { return true; }
  bool showsChild(const Control& child) const override { return child.tabPage() == tab_; }

  int16_t Tabs() const { return static_cast<int16_t>(tabs_.size()); }
  // Raises 380 below 1; new tabs are captioned "Tab n".
  void setTabs(int16_t count);
  int16_t Tab() const { return tab_; }
  // Raises 380 outside 0..Tabs-1.
  void setTab(int16_t tab);
  const std::string& TabCaption(int16_t tab) const { return at(tab).caption; }
  void setTabCaption(int16_t tab, std::string caption) { at(tab).caption = std::move(caption); }
  bool TabVisible(int16_t tab) const { return at(tab).visible; }
  void setTabVisible(int16_t tab, bool on) { at(tab).visible = on; }
  bool TabEnabled(int16_t tab) const { return at(tab).enabled; }
  void setTabEnabled(int16_t tab, bool on) { at(tab).enabled = on; }
  int16_t TabsPerRow() const { return tabsPerRow_; }
  void setTabsPerRow(int16_t n) { tabsPerRow_ = n; }
  // How the view draws it: Style 0 the classic look, 1 the property-page look;
  // TabOrientation 0 tabs on top (1 bottom, 2 left, 3 right); captions wrapped on
  // narrow tabs; a focus rectangle on the current tab's caption.
  int16_t Style() const { return style_; }
  void setStyle(int16_t style) { style_ = style; }
  int16_t TabOrientation() const { return tabOrientation_; }
  void setTabOrientation(int16_t orientation) { tabOrientation_ = orientation; }
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool on) { wordWrap_ = on; }
  bool ShowFocusRect() const { return showFocusRect_; }
  void setShowFocusRect(bool on) { showFocusRect_ = on; }

  // A person clicks a tab: a visible, enabled tab becomes current.
  void userClickTab(int16_t tab);

  Event<void(int16_t PreviousTab)> TabClick;

 protected:
  const MemberTable& members() const override;

 private:
  struct Page {
    std::string caption;
    bool visible = true;
    bool enabled = true;
  };
  const Page& at(int16_t tab) const;
  Page& at(int16_t tab);

  std::vector<Page> tabs_;
  int16_t tab_ = 0;
  int16_t tabsPerRow_ = 3;
  int16_t style_ = 0;
  int16_t tabOrientation_ = 0;
  bool wordWrap_ = true;
  bool showFocusRect_ = true;
};

}  // namespace forms

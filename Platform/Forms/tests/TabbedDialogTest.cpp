// Tabbed dialogs: controls show with their tab; the tab by code or click.
#include "Platform/Forms/TabbedDialog.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

// Checks which controls a tabbed dialog shows as its tab changes by property or by click, where
// the focus goes, and which tab TabClick reports.
TEST(TabbedDialogTest, ControlsShowWithTheirTabAndTheFocusLeavesAHiddenTab) {
  ScriptedUser user;
  auto form = rt::make<Form>();
  TabbedDialog& tabs = form->add<TabbedDialog>("SSTab1");
  TextBox& first = form->add<TextBox>("txtFirst", &tabs);
  TextBox& second = form->add<TextBox>("txtSecond", &tabs);
  second.setTabPage(1);
  std::vector<int16_t> previous;
  tabs.TabClick = [&](int16_t p) { previous.push_back(p); };
  form->Show();
  EXPECT_TRUE(first.isShown());
  EXPECT_FALSE(second.isShown());
  // The focus starts on tab 0's text box, so that the switch to tab 1 hides the focused control
  // and the tabbed dialog has to take the focus itself.
  first.SetFocus();
  rt::setProperty(&tabs, "Tab", rt::Variant(int16_t{1}));
  EXPECT_TRUE(second.isShown());
  EXPECT_TRUE(tabs.hasFocus());
  tabs.setTabEnabled(2, false);
  tabs.userClickTab(2);  // a disabled tab cannot be chosen
  tabs.userClickTab(0);
  // TabClick gets the tab being left: 0 on the way to tab 1, then 1 on the way back. The refused
  // click on tab 2 adds nothing.
  EXPECT_EQ(previous, (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(tabs.typeName(), "SSTab");
  rt::setProperty(&tabs, "TabCaption", rt::Variant("General"), {rt::Variant(int16_t{0})});
  EXPECT_EQ(tabs.TabCaption(0), "General");
  EXPECT_THROW(tabs.setTab(3), rt::Error);
  Unload(*form);
}

}  // namespace
}  // namespace forms

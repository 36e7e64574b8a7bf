// List boxes: sorted insertion, Click on selection changes, keys.
#include "Platform/Forms/ListBox.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Dispatch.h"

namespace forms {
namespace {

// Checks a list box without drawing anything: the first test reads the order back through
// ListCount and List, the second counts Click over a mix of code, keys and scripted choices.
TEST(ListBoxTest, SortedListsInsertInTextOrderWithoutRegardToCase) {
  auto form = rt::make<Form>();
  ListBox& list = form->add<ListBox>("lst");
  list.setSorted(true);
  for (const char* item : {"delta", "Alpha", "charlie", "Bravo"}) list.AddItem(item);
  std::vector<std::string> items;
  for (int32_t i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
  // Bravo was added last and slid in between Alpha and charlie, so NewIndex gives its place in the
  // sorted list, not 3.
  EXPECT_EQ(list.NewIndex(), 1);
}

TEST(ListBoxTest, SelectionByCodeKeysAndClicksRaisesClick) {
  ScriptedUser user;
  auto form = rt::make<Form>();
  ListBox& list = form->add<ListBox>("lst");
  for (const char* item : {"a", "b", "c"}) list.AddItem(item);
  int clicks = 0;
  list.Click = [&] { ++clicks; };
  form->Show();
  list.setSelected(1, true);
  user.pressKey(list, key::Down);
  user.pressKey(list, key::Down);  // at the end: no change
  user.select(list, 0);
  // One for setSelected, one for Down from 1 to 2, one for choosing item 0.
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(rt::CStr(rt::getProperty(&list, "Text")), "a");
  Unload(*form);
}

}  // namespace
}  // namespace forms

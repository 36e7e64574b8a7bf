// Combo boxes: list and editable styles, Click on ListIndex changes, Change on edits,
// item data and the exact-match search.
#include "Platform/Forms/ComboBox.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

class ComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    combo.Click = [this] { events.push_back("Click " + combo.Text()); };
    combo.Change = [this] { events.push_back("Change " + combo.Text()); };
    for (const char* item : {"North", "East", "South"}) combo.AddItem(item);
    form->Show();
  }
  void TearDown() override { Unload(*form); }

  ScriptedUser user;
  rt::Ref<Form> form = rt::make<Form>();
  ComboBox& combo = form->add<ComboBox>("cbo");
  std::vector<std::string> events;
};

TEST_F(ComboBoxTest, ListIndexRaisesClickWhenItChanges) {
  combo.setListIndex(1);
  combo.setListIndex(1);
  rt::setProperty(&combo, "ListIndex", rt::Variant(int32_t{2}));
  user.select(combo, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"Click East", "Click South", "Click North"}));
  try {
    combo.setListIndex(3);
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::InvalidPropertyValue);
  }
}

TEST_F(ComboBoxTest, AnEditableComboRaisesChangeForTextAndTyping) {
  combo.setText("free");
  combo.setSelStart(4);
  user.type(combo, "!");
  EXPECT_EQ(events, (std::vector<std::string>{"Change free", "Change free!"}));
  EXPECT_EQ(combo.ListIndex(), -1);
}

TEST_F(ComboBoxTest, ADropDownListOnlyTakesItsItems) {
  combo.setStyle(comboStyle::DropDownList);
  combo.setText("south");  // found without regard to case
  EXPECT_EQ(combo.ListIndex(), 2);
  EXPECT_EQ(combo.Text(), "South");
  try {
    combo.setText("West");
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), kPropertyReadOnly);
  }
  user.type(combo, "e");  // a typed character selects the first item it begins
  EXPECT_EQ(combo.Text(), "East");
  user.pressKey(combo, key::Down);
  EXPECT_EQ(combo.Text(), "South");
}

TEST_F(ComboBoxTest, ItemsKeepTheirDataAndTheSelectionMovesWithItsItem) {
  combo.setItemData(2, 77);
  combo.setListIndex(2);
  combo.AddItem("First", 0);
  EXPECT_EQ(combo.NewIndex(), 0);
  EXPECT_EQ(combo.ListIndex(), 3);
  EXPECT_EQ(combo.ItemData(3), 77);
  combo.RemoveItem(3);
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.findExact("EAST"), 2);
  EXPECT_EQ(combo.findExact("EAST", 2), -1);
  EXPECT_THROW(combo.List(9), rt::Error);
  combo.Clear();
  EXPECT_EQ(combo.ListCount(), 0);
  EXPECT_EQ(combo.Text(), "");
}

}  // namespace
}  // namespace forms

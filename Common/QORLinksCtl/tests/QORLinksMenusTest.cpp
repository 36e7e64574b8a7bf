// The source menu: filled by Init from a release setup, split into columns, popped
// up under a row by its drop-down button or the Space key, and what each choice
// does to the row's link with its events.
#include "Common/QORLinksCtl/tests/GridFixture.h"

#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Screen.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace qorlinks::testing {
namespace {

using Strings = std::vector<std::string>;
using forms::Menu;

rt::Ref<orvane::ReleaseSetupData> setupWith(const Strings& indexFields, const Strings& batchFields,
                                            const Strings& values) {
  auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  auto fill = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
  for (const auto& n : indexFields) fill->AddIndexField(n);
  for (const auto& n : batchFields) fill->AddBatchField(n);
  for (const auto& n : values) fill->AddCaptureValueName(n);
  return setup;
}

class MenusTest : public GridTest {
 protected:
  MenusTest() {
    setup = setupWith({"Vendor", "Amount"}, {"Region"}, {"Batch ID", "Batch Name"});
    grid->Init(setup.get());
    grid->put_AutoCaptionSeq(false);
    show();
    grid->Add("Vendor", 0, "Title", "Title");
    grid->Add("", -1, "Subject", "Subject");
    grid->Add("Fixed", 1, "Keywords", "Keywords");
    events.clear();
  }
  Menu& menu(const std::string& name) { return part<Menu>(name); }
  // The captions of a menu array's visible items.
  Strings itemsOf(const std::string& array) {
    Strings out;
    forms::ControlArrayBase* a = uc->findArray(array);
    for (int16_t i : a->indexes()) {
      auto& m = static_cast<Menu&>(a->Item(i));
      if (m.Visible()) out.push_back(m.Caption());
    }
    return out;
  }
  // Opens the row's source menu with the Space key and makes the scripted choice.
  void choose(int16_t slot, const std::string& item) {
    user.choosePopupItem(item);
    user.pressKey(data(slot), forms::key::Space);
    user.expectDone();
  }
  rt::Ref<orvane::ReleaseSetupData> setup;
};

TEST_F(MenusTest, InitFillsTheSubmenusAndALaterInitRebuildsThem) {
  EXPECT_EQ(itemsOf("mnuIFields"), (Strings{"Vendor", "Amount"}));
  EXPECT_EQ(itemsOf("mnuBFields"), (Strings{"Region"}));
  EXPECT_EQ(itemsOf("mnuOCList"), (Strings{"Batch ID", "Batch Name"}));
  // A setup without batch fields or capture values: no Batch Fields submenu, the
  // capture-value submenu back to its first state.
  grid->Init(setupWith({"Sender"}, {}, {}).get());
  EXPECT_FALSE(menu("mnuBatchFields").Visible());
  EXPECT_TRUE(menu("mnuOrvaneValues").Visible());
  EXPECT_EQ(itemsOf("mnuIFields"), (Strings{"Sender"}));
  EXPECT_EQ(itemsOf("mnuOCList"), (Strings{"Batch Description"}));
  // A later setup with batch fields offers them again.
  grid->Init(setup.get());
  EXPECT_TRUE(menu("mnuBatchFields").Visible());
  EXPECT_EQ(itemsOf("mnuBFields"), (Strings{"Region"}));
}

TEST_F(MenusTest, LongSubmenusAreSplitIntoColumns) {
  // Four items to a column: a screen of 65 pixels of 20 twips, lines of 13 pixels + 65 twips.
  forms::FixedScreenMetrics metrics;
  metrics.pixelsY = 65;
  metrics.twipsPerPixel = 20;
  forms::ScreenMetrics* previous = forms::setScreenMetrics(&metrics);
  Strings nine, four;
  for (int i = 1; i <= 9; ++i) nine.push_back("I" + std::to_string(i));
  for (int i = 1; i <= 4; ++i) four.push_back("B" + std::to_string(i));
  grid->Init(setupWith(nine, four, {}).get());
  forms::setScreenMetrics(previous);
  auto breaks = [&](const std::string& array) {
    Strings out;
    forms::ControlArrayBase* a = uc->findArray(array);
    for (int16_t i : a->indexes()) {
      if (static_cast<Menu&>(a->Item(i)).ColumnBreak()) out.push_back(static_cast<Menu&>(a->Item(i)).Caption());
    }
    return out;
  };
  EXPECT_EQ(breaks("mnuIFields"), (Strings{"I5", "I9"}));  // 2N + 1 items: three columns
  EXPECT_TRUE(breaks("mnuBFields").empty());                // exactly N: one column
}

TEST_F(MenusTest, ChoosingAFieldOrValueSetsTheLinkBetweenBeforeChangeAndChange) {
  choose(1, "Region");
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "Region");
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), 3);
  EXPECT_EQ(data(1).Text(), "{$Region}");
  EXPECT_TRUE(data(1).font().Bold);
  EXPECT_EQ(events, (Strings{"BeforeChange", "Change"}));
  choose(1, "Batch Name");
  EXPECT_EQ(data(1).Text(), "{Batch Name}");
  choose(1, "Amount");
  EXPECT_EQ(data(1).Text(), "Amount");
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), 0);
  // Dismissing the menu changes nothing and raises nothing.
  events.clear();
  user.dismissPopupMenu();
  user.pressKey(data(1), forms::key::Space);
  EXPECT_TRUE(events.empty());
}

TEST_F(MenusTest, UnlinkClearsTheLinkFirstAndIsDisabledOnAnUndefinedLink) {
  grid->put_VisibleButtonDelete(false);  // fixed rows offer Unlink Field instead of Delete
  std::vector<std::pair<std::string, int32_t>> seen;
  journal->BeforeChange = [&] {
    events.push_back("BeforeChange");
    seen.emplace_back(grid->get_Link(0)->get_Source(), grid->get_Link(0)->get_SourceType());
  };
  choose(0, "Unlink Field");
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int32_t>>{{"", -1}}));
  EXPECT_EQ(events, (Strings{"BeforeChange", "Change"}));
  EXPECT_EQ(data(0).Text(), "");
  user.choosePopupItem("Unlink Field");
  EXPECT_THROW(user.pressKey(data(0), forms::key::Space), forms::ScriptError);  // disabled now
}

TEST_F(MenusTest, ATextConstantIsTypedAndCommittedWithOneChange) {
  choose(0, "Text Constant");  // on an index field: the row opens empty
  EXPECT_EQ(events, (Strings{"BeforeChange", "TextChange()"}));  // the Space key ends in typing
  EXPECT_EQ(grid->get_Link(0)->get_SourceType(), 1);
  EXPECT_EQ(grid->get_Link(0)->get_Source(), "");
  EXPECT_FALSE(data(0).Locked());
  EXPECT_EQ(data(0).Text(), "");
  events.clear();
  user.type(data(0), " Hi ");
  user.pressKey(data(0), forms::key::Return);
  EXPECT_EQ(events, (Strings{"TextChange()", "TextChange( )", "TextChange( H)", "TextChange( Hi)",
                             "Change"}));
  EXPECT_EQ(grid->get_Link(0)->get_Source(), "Hi");
  EXPECT_EQ(data(0).Text(), "\"Hi\"");
  EXPECT_TRUE(data(0).Locked());
  EXPECT_TRUE(data(1).hasFocus());  // Enter moves on to the next row

  // On a row that already holds a text constant the text stays for editing.
  choose(2, "Text Constant");
  EXPECT_FALSE(data(2).Locked());
  EXPECT_EQ(data(2).Text(), "Fixed");
}

TEST_F(MenusTest, CustomConstantsOfARow) {
  Raised r = raised([&] { grid->put_CustomPopupMenu(1, " x "); });
  EXPECT_EQ(r.number, static_cast<int32_t>(0x80040204));
  EXPECT_EQ(r.source, "QORLinks.CustomPopupMenu()");
  EXPECT_EQ(r.description, "Invalid menu item specified");
  grid->put_CustomPopupMenu(1, " ,&Yes,&No ");
  EXPECT_EQ(grid->get_CustomPopupMenu(1), ",&Yes,&No");

  // The event comes once the constant is the row's source, before the row becomes a text constant.
  journal->CustomConstantSelected = [this] {
    events.push_back("CustomConstantSelected(" + grid->get_Link(1)->get_Source() + "," +
                     std::to_string(grid->get_Link(1)->get_SourceType()) + ")");
  };
  choose(1, "Yes");
  EXPECT_EQ(user.requests(forms::ScriptedUser::Request::PopupMenu).back().items,
            (Strings{"Delete", "-", "Index Fields", "Batch Fields", "Orvane Capture Values", "Custom Constants",
                     "Text Constant"}));
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "Yes");
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), 1);
  EXPECT_EQ(events, (Strings{"BeforeChange", "CustomConstantSelected(Yes,-1)", "TextChange(Yes)"}));
  EXPECT_FALSE(data(1).Locked());  // the Change comes with the commit

  // The caption of the submenu; a row without a list never shows it.
  grid->put_MenuCustom("Answers");
  user.dismissPopupMenu();
  user.pressKey(data(1), forms::key::Escape);
  user.pressKey(data(1), forms::key::Space);
  EXPECT_EQ(user.requests(forms::ScriptedUser::Request::PopupMenu).back().items[5], "Answers");
  user.dismissPopupMenu();
  user.pressKey(data(0), forms::key::Space);
  EXPECT_EQ(user.requests(forms::ScriptedUser::Request::PopupMenu).back().items,
            (Strings{"Delete", "-", "Index Fields", "Batch Fields", "Orvane Capture Values", "Text Constant"}));
}

TEST_F(MenusTest, ListsAreCutAtTheirSeparator) {
  struct Case {
    std::string list;
    Strings items;
  } cases[] = {
      {",Yes,No", {"Yes", "No"}},
      {",Yes,,No", {"Yes"}},
      {"|Only", {"Only"}},
      {",Yes,", {"Yes"}},
      {"; A;B ", {" A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    grid->put_CustomPopupMenu(2, c.list);
    user.dismissPopupMenu();
    user.pressKey(data(2), forms::key::Space);
    EXPECT_EQ(itemsOf("mnuCustomItem"), c.items);
  }
}

TEST_F(MenusTest, DeleteFromTheMenuWhileTheHostCancels) {
  cancelQueries = true;
  choose(1, "Delete");
  EXPECT_EQ(events, (Strings{"BeforeChange", "QueryDelete", "Change"}));
  EXPECT_EQ(grid->get_LinkCount(), 3);
  cancelQueries = false;
  events.clear();
  choose(1, "Delete");
  EXPECT_EQ(events, (Strings{"BeforeChange", "QueryDelete", "BeforeChange", "Change", "Change"}));
  EXPECT_EQ(grid->get_LinkCount(), 2);
  EXPECT_EQ(grid->get_Link(1)->get_Destination(), "Keywords");
}

TEST_F(MenusTest, TheDropDownButtonOpensTheMenuUnderItsRow) {
  user.click(data(0));
  ASSERT_TRUE(dropDown(0).Visible());
  user.choosePopupItem("Batch ID");
  user.click(dropDown(0));
  user.expectDone();
  EXPECT_EQ(grid->get_Link(0)->get_Source(), "Batch ID");
  EXPECT_EQ(grid->get_LinkSelected(), 0);
  EXPECT_TRUE(data(0).hasFocus());
}

}  // namespace
}  // namespace qorlinks::testing

// What the grid shows: the number of row slots for a height, the layout of the
// columns, the text of each kind of row, empty slots, the scroll bar and
// EnsureVisible, the captions, the Enabled property and the button states.
#include "Common/QORLinksCtl/tests/GridFixture.h"

#include "Platform/Forms/Keys.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace qorlinks::testing {
namespace {

using Strings = std::vector<std::string>;

class DisplayTest : public GridTest {
 protected:
  DisplayTest() { show(); }
  // The scroll bar spans the slots in use: 288 for the first, 318 for each further one.
  int slotsSpanned() { return (scrollBar().Height() - 288) / 318 + 1; }
};

TEST_F(DisplayTest, TheHeightGivesOneToNineSlotsAtTheRowPitch) {
  EXPECT_EQ(slotsSpanned(), 9);  // 3255 - 288 - 50 = 2917: nine rows at 300 and at 318
  EXPECT_EQ(data(1).Top() - data(0).Top(), 318);
  EXPECT_EQ(data(0).Top(), 288 + 50);
  uc->setHeight(2800 + 338);  // nine rows at 300, eight at 318
  EXPECT_EQ(slotsSpanned(), 8);
  EXPECT_FALSE(data(8).Visible());
  uc->setHeight(100);  // at least one row, and the control grows to hold it
  EXPECT_EQ(slotsSpanned(), 1);
  EXPECT_EQ(uc->Height(), 288 + 50 + 288 + 50);
  uc->setHeight(20000);
  EXPECT_EQ(slotsSpanned(), 9);
  grid->put_VisibleTitle(false);  // the rows start at the top
  EXPECT_EQ(data(0).Top(), 0);
  EXPECT_EQ(scrollBar().Top(), 0);
}

TEST(DisplayFirstRefresh, TheFirstLayoutUsesTheDesignedPitchOf300) {
  rt::Ref<rt::Object> o = rt::CreateObject(kProgIdQORLinks);
  auto* uc = dynamic_cast<forms::UserControl*>(o.get());
  ASSERT_NE(uc, nullptr);
  uc->setHeight(2800);  // no title yet: the first Refresh gives nine rows at the designed 300
  auto& bar = uc->control<forms::VScrollBar>("vsbIndex");
  EXPECT_EQ(bar.Height(), 8 * 318 + 288);
  uc->Refresh();  // every later one at 318
  EXPECT_EQ(bar.Height(), 7 * 318 + 288);
}

TEST_F(DisplayTest, ColumnsFillTheWidthAndANarrowControlIsWidened) {
  EXPECT_EQ(grid->get_LinkTextWidth(), 4078);  // 7050 - (1670 + 50 + 252 + 50 + 950)
  EXPECT_EQ(data(0).Left(), 1620 + 50);
  EXPECT_EQ(data(0).Width(), 4078);
  EXPECT_EQ(scrollBar().Left(), 1670 + 4078);
  EXPECT_EQ(button("cmdAddIndex").Left(), 1670 + 4078 + 252 + 60);
  EXPECT_EQ(part<forms::Label>("LblMove").Left(), button("cmdUp").Left() + 270 + 60);
  uc->setWidth(1000);
  EXPECT_EQ(uc->Width(), 1620 + 50 + 1800);
  grid->put_VisibleCaptionColumn(false);
  EXPECT_EQ(data(0).Left(), 0);
  EXPECT_FALSE(caption(0).Visible());
}

TEST_F(DisplayTest, EachKindOfSourceHasItsText) {
  grid->put_AutoCaptionSeq(false);
  struct Case {
    std::string source;
    int32_t type;
    std::string shown;
    bool bold;
  } cases[] = {
      {"x", -1, "", false},          {"Vendor", 0, "Vendor", true},        {"Fixed", 1, "\"Fixed\"", false},
      {"", 1, "", false},            {"Batch ID", 2, "{Batch ID}", true},  {"Region", 3, "{$Region}", true},
      {"id", 4, "Document ID", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    grid->Add(c.source, c.type, "D" + std::to_string(n), "C" + std::to_string(n));
    ++n;
  }
  for (int16_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data(i).Text(), cases[i].shown);
    EXPECT_EQ(data(i).font().Bold, cases[i].bold);
    EXPECT_EQ(caption(i).Text(), "C" + std::to_string(i));
  }
  // Written captions stand left, numbers centred.
  for (int16_t i = 0; i < 9; ++i) EXPECT_EQ(caption(i).Alignment(), 0) << i;
  grid->put_AutoCaptionSeq(true);
  for (int16_t i = 0; i < 9; ++i) EXPECT_EQ(caption(i).Alignment(), 2) << i;
}

TEST_F(DisplayTest, EmptySlotsReadNoneWhenFilledToTheMaximum) {
  addRows(3);
  EXPECT_EQ(visibleSlots(), 9);
  EXPECT_EQ(data(5).Text(), "(none)");
  EXPECT_EQ(data(5).ForeColor(), static_cast<int32_t>(0x80000010));
  EXPECT_FALSE(data(5).Enabled());
  EXPECT_TRUE(caption(5).Visible());
  grid->put_FillToMaxRows(false);
  EXPECT_EQ(visibleSlots(), 9);  // nothing repaints until the next Refresh
  grid->Refresh();
  EXPECT_EQ(visibleSlots(), 3);
  uc->Ambient().UserMode = false;  // in the host's designer they are shown regardless
  grid->Refresh();
  EXPECT_EQ(visibleSlots(), 9);
  EXPECT_TRUE(scrollBar().Visible());
}

TEST_F(DisplayTest, TheScrollBarAppearsWithTheFirstRowBeyondTheWindow) {
  addRows(9);
  EXPECT_FALSE(scrollBar().Visible());
  EXPECT_EQ(scrollBar().Max(), 0);
  addRows(1, "G");
  EXPECT_TRUE(scrollBar().Visible());
  EXPECT_EQ(scrollBar().Max(), 1);
}

TEST_F(DisplayTest, EnsureVisibleBringsARowToTheTopWhereTheListAllows) {
  addRows(12);
  grid->EnsureVisible(11);
  EXPECT_EQ(scrollBar().Value(), 3);
  EXPECT_TRUE(data(8).hasFocus());
  EXPECT_EQ(grid->get_LinkSelected(), 11);
  grid->EnsureVisible(0);
  EXPECT_EQ(scrollBar().Value(), 0);
  EXPECT_TRUE(data(0).hasFocus());
  for (int16_t bad : {-1, 12}) {
    Raised r = raised([&] { grid->EnsureVisible(bad); });
    EXPECT_EQ(r.number, static_cast<int32_t>(0x80040205));
    EXPECT_EQ(r.source, "QORLinks.EnsureVisible()");
    EXPECT_EQ(r.description, "Bad Index");
  }
  // Refresh while scrolled shows the rows from the first again.
  grid->EnsureVisible(4);
  events.clear();
  grid->Refresh();
  EXPECT_EQ(scrollBar().Value(), 0);
  EXPECT_EQ(events, Strings{"ScrollChange(0)"});
  EXPECT_TRUE(data(4).hasFocus());
}

TEST_F(DisplayTest, ScrollingTheSelectionOutOfViewParksTheFocus) {
  addRows(12);
  user.click(data(1));
  ASSERT_TRUE(button("cmdDeleteIndex").Enabled());
  scrollBar().userDrag(3);
  EXPECT_TRUE(part<forms::PictureBox>("picAboutBoxIcon").hasFocus());
  EXPECT_FALSE(button("cmdDeleteIndex").Enabled());
  EXPECT_FALSE(button("cmdUp").Enabled());
  EXPECT_FALSE(button("cmdDown").Enabled());
  EXPECT_TRUE(button("cmdDeleteAllIndex").Enabled());
  scrollBar().userDrag(0);
  EXPECT_TRUE(data(1).hasFocus());
  EXPECT_TRUE(button("cmdDeleteIndex").Enabled());
}

TEST_F(DisplayTest, ButtonStatesFollowTheSelection) {
  auto states = [&] {
    return std::vector<bool>{button("cmdDeleteIndex").Enabled(), button("cmdDeleteAllIndex").Enabled(),
                             button("cmdUp").Enabled(), button("cmdDown").Enabled(),
                             part<forms::Label>("LblMove").Enabled()};
  };
  using B = std::vector<bool>;
  addRows(1);
  user.click(data(0));
  EXPECT_EQ(states(), (B{true, true, false, false, false}));  // first and last at once
  addRows(2, "G");
  user.click(data(1));
  EXPECT_EQ(states(), (B{true, true, true, true, true}));
  grid->put_Sorted(true);
  user.click(data(1));
  EXPECT_EQ(states(), (B{true, true, false, false, false}));
  grid->RemoveAll();
  addRows(2);
  // The first add selects row 0 without focusing it: only Delete All applies.
  EXPECT_EQ(states(), (B{false, true, false, false, false}));
  grid->RemoveAll();
  EXPECT_EQ(states(), (B{false, false, false, false, false}));
  // After a Delete nothing is selected: links are left, but no button applies.
  addRows(3);
  user.click(data(1));
  grid->Delete();
  ASSERT_EQ(grid->get_LinkSelected(), -1);
  EXPECT_EQ(states(), (B{false, false, false, false, false}));
}

TEST_F(DisplayTest, DisablingTheGridDisablesEveryPartAndEnablingRestoresIt) {
  addRows(3);
  user.click(data(1));
  grid->put_Enabled(false);
  for (const auto& c : uc->controls()) {
    if (dynamic_cast<forms::Menu*>(c.get())) continue;
    EXPECT_FALSE(c->Enabled()) << c->Name() << c->Index();
  }
  EXPECT_FALSE(uc->Enabled());
  grid->put_Enabled(true);
  EXPECT_TRUE(data(0).Enabled());
  EXPECT_TRUE(scrollBar().Enabled());
  EXPECT_TRUE(button("cmdAddIndex").Enabled());
  EXPECT_FALSE(data(5).Enabled());  // empty slots stay disabled
  EXPECT_TRUE(uc->Enabled());
}

// The focus leaving a row that is being emptied or disabled must not select the
// row it lands on: a host's Delete leaves nothing selected, disabling leaves the
// selection and the highlight where they were.
TEST_F(DisplayTest, AHostsDeleteOfTheFocusedLastRowLeavesNothingSelected) {
  struct Case {
    int rows;
    int16_t focused;  // the row clicked (or brought into view) before the Delete
  } cases[] = {{3, 2}, {3, 0}, {12, 11}, {12, 10}, {10, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, row " + std::to_string(c.focused));
    grid->RemoveAll();
    addRows(c.rows);
    grid->EnsureVisible(c.focused);
    ASSERT_EQ(grid->get_LinkSelected(), c.focused);
    events.clear();
    Raised r = raised([&] { grid->Delete(); });
    EXPECT_EQ(r.number, 0) << r.description;
    EXPECT_EQ(grid->get_LinkCount(), c.rows - 1);
    EXPECT_EQ(grid->get_LinkSelected(), -1);
    EXPECT_FALSE(button("cmdDeleteIndex").Enabled());
    EXPECT_FALSE(button("cmdUp").Enabled());
    EXPECT_FALSE(button("cmdDown").Enabled());
    for (const std::string& e : events) EXPECT_EQ(e.rfind("Error(", 0), std::string::npos) << e;
    // No slot is painted as selected.
    for (int16_t i = 0; i < 9; ++i) EXPECT_NE(data(i).BackColor(), static_cast<int32_t>(0x8000000D)) << i;
    // A row the person clicks next is selected, wherever the focus went.
    for (int16_t slot : {0, 1}) {
      user.click(data(slot));
      EXPECT_EQ(grid->get_LinkSelected(), scrollBar().Value() + slot) << slot;
    }
  }
}

TEST_F(DisplayTest, DisablingWithAFocusedRowKeepsTheSelectionAndItsHighlight) {
  for (int16_t focused : {0, 1, 2}) {
    SCOPED_TRACE(focused);
    grid->put_Enabled(true);
    grid->RemoveAll();
    addRows(3);
    user.click(data(focused));
    ASSERT_EQ(grid->get_LinkSelected(), focused);
    grid->put_Enabled(false);
    EXPECT_EQ(grid->get_LinkSelected(), focused);
    for (int16_t i = 0; i < 3; ++i) {
      EXPECT_EQ(data(i).BackColor() == static_cast<int32_t>(0x8000000D), i == focused) << i;
      EXPECT_FALSE(data(i).Enabled()) << i;
    }
  }
}

// Every text the control loads at its start, on the part it is put on.
TEST_F(DisplayTest, CaptionsComeFromTheStringTable) {
  using forms::Menu;
  const std::pair<std::string, const char*> texts[] = {
      {button("cmdAddIndex").Caption(), "A&dd"},
      {button("cmdDeleteIndex").Caption(), "D&elete"},
      {button("cmdDeleteAllIndex").Caption(), "Dele&te All"},
      {part<forms::Label>("LblMove").Caption(), "Move"},
      {part<Menu>("mnuLinks").Caption(), "Menu Normal"},
      {part<Menu>("mnuCurrLink").Caption(), "CurrentLink"},
      {part<Menu>("mnuDelete").Caption(), "D&elete"},
      {part<Menu>("mnuUnlink").Caption(), "&Unlink Field"},
      {part<Menu>("mnuDocumentID").Caption(), "&Document ID"},
      {part<Menu>("mnuIndexFields").Caption(), "&Index Fields"},
      {part<Menu>("mnuBatchFields").Caption(), "&Batch Fields"},
      {part<Menu>("mnuOrvaneValues").Caption(), "&Orvane Capture Values"},
      {part<Menu>("mnuCustom").Caption(), "&Custom Constants"},
      {part<Menu>("mnuTextConst").Caption(), "&Text Constant"},
      {element<Menu>("mnuIFields", 0).Caption(), "FieldName"},
      {element<Menu>("mnuBFields", 0).Caption(), "FieldName"},
      {element<Menu>("mnuOCList", 0).Caption(), "Batch Description"},
      {element<Menu>("mnuCustomItem", 0).Caption(), "Custom Menu Item"},
      {part<forms::Label>("lblLinkCaption").Caption(), "LinkCaption"},
      {part<forms::Label>("lblLinkText").Caption(), "LinkText"},
      {button("cmdAddIndex").ToolTipText(), "Add Index Value"},
      {button("cmdDeleteIndex").ToolTipText(), "Delete Index Value"},
      {button("cmdDeleteAllIndex").ToolTipText(), "Delete All Index Values"},
  };
  for (const auto& [shown, text] : texts) EXPECT_EQ(shown, text);
  for (int16_t i = 0; i < 9; ++i) EXPECT_EQ(dropDown(i).ToolTipText(), "Show Menu") << i;
  EXPECT_EQ(caption(0).Text(), "(none)");
  // A limit of 0 still holds typed text constants to what a link can take.
  grid->put_TextConstantMaxLength(0);
  EXPECT_EQ(data(0).MaxLength(), 254);
  grid->put_TextConstantMaxLength(20);
  EXPECT_EQ(data(3).MaxLength(), 20);
}

TEST_F(DisplayTest, TheAboutBoxIsTheSharedLibrarysWithTheGridsNotice) {
  user.inModal([](forms::Form& about) {
    bool notice = false;
    for (const auto& c : about.controls()) {
      if (auto* l = dynamic_cast<forms::Label*>(c.get())) notice = notice || l->Caption().find("Qor") != std::string::npos;
    }
    EXPECT_TRUE(notice);
  });
  user.closeModal();
  std::vector<rt::Variant> none;
  uc->invoke(-552, rt::InvokeKind::Method, none);  // ShowAboutBox by its standard identifier
  user.expectDone();
  EXPECT_EQ(user.requests(forms::ScriptedUser::Request::Modal).size(), 1u);
}

}  // namespace
}  // namespace qorlinks::testing

// The user's side of the grid, through the scripted user: selecting rows, the
// keys of a row, typing and committing a text constant, the undo, the buttons
// with their query events, and the focus the grid gives back.
#include "Common/QORLinksCtl/tests/GridFixture.h"

#include "Platform/Forms/Keys.h"

namespace qorlinks::testing {
namespace {

using Strings = std::vector<std::string>;
namespace key = forms::key;

class EditingTest : public GridTest {
 protected:
  EditingTest() { show(); }
  // Rows F1..Fn as index fields, the grid numbered as a new one is.
  void rows(int n) {
    for (int i = 1; i <= n; ++i) grid->Add("Src" + std::to_string(i), 0, "", "");
    events.clear();
  }
  // Opens the selected row for a new text constant through its source menu.
  void startTextConstant(int16_t slot) {
    user.choosePopupItem("Text Constant");
    user.pressKey(data(slot), key::Space);
    events.clear();
  }
};

TEST_F(EditingTest, ArrowsEnterAndTabWalkTheRowsAndScrollAtTheEdges) {
  rows(12);
  user.click(data(0));
  EXPECT_EQ(grid->get_LinkSelected(), 0);
  EXPECT_EQ(data(0).BackColor(), static_cast<int32_t>(0x8000000D));  // highlight
  EXPECT_TRUE(dropDown(0).Visible());
  user.pressKey(*form, key::Down);
  user.pressKey(*form, key::Return);
  user.pressKey(*form, key::Tab);
  EXPECT_EQ(grid->get_LinkSelected(), 3);
  EXPECT_TRUE(data(3).hasFocus());
  EXPECT_FALSE(dropDown(0).Visible());
  user.pressKey(*form, key::Up);
  user.pressKey(*form, key::Left);
  EXPECT_EQ(grid->get_LinkSelected(), 1);

  user.click(data(8));
  user.pressKey(*form, key::Down);  // the bottom slot scrolls one row and keeps the slot
  EXPECT_EQ(scrollBar().Value(), 1);
  EXPECT_EQ(grid->get_LinkSelected(), 9);
  EXPECT_TRUE(data(8).hasFocus());
  user.pressKey(*form, key::Down);
  user.pressKey(*form, key::Down);
  user.pressKey(*form, key::Down);  // at the maximum: nothing
  EXPECT_EQ(scrollBar().Value(), 3);
  EXPECT_EQ(grid->get_LinkSelected(), 11);

  user.click(data(0));
  user.pressKey(*form, key::Up);  // slot 0 scrolls back
  EXPECT_EQ(scrollBar().Value(), 2);
  EXPECT_EQ(grid->get_LinkSelected(), 2);
}

// Alt+Down opens the row's source menu as Space does; with Shift besides it is
// only a move to the next row.
TEST_F(EditingTest, AltDownOpensTheMenuAndAltShiftDownMovesDown) {
  rows(3);
  user.click(data(0));
  user.pressKey(*form, key::Down, forms::shift::Alt | forms::shift::Shift);
  EXPECT_TRUE(user.requests(forms::ScriptedUser::Request::PopupMenu).empty());
  EXPECT_EQ(grid->get_LinkSelected(), 1);
  EXPECT_TRUE(data(1).hasFocus());
  user.dismissPopupMenu();
  user.pressKey(*form, key::Down, forms::shift::Alt);
  EXPECT_EQ(user.requests(forms::ScriptedUser::Request::PopupMenu).size(), 1u);
  EXPECT_EQ(grid->get_LinkSelected(), 1);
  user.expectDone();
}

TEST_F(EditingTest, PageKeysMoveAWindowAtATime) {
  rows(20);
  user.click(data(0));
  user.pressKey(*form, key::PageDown);
  EXPECT_EQ(grid->get_LinkSelected(), 8);
  EXPECT_TRUE(data(8).hasFocus());
  grid->EnsureVisible(3);
  user.pressKey(*form, key::PageUp);
  EXPECT_EQ(grid->get_LinkSelected(), 0);
  // A list shorter than the window: Page Down reaches its last row.
  grid->RemoveAll();
  rows(3);
  user.click(data(0));
  user.pressKey(*form, key::PageDown);
  EXPECT_EQ(grid->get_LinkSelected(), 2);
  EXPECT_TRUE(data(2).hasFocus());
}

TEST_F(EditingTest, EscAndCtrlZUndoTypingWithoutAnEvent) {
  rows(3);
  user.click(data(1));
  startTextConstant(1);
  user.type(data(1), "abc");
  events.clear();
  user.pressKey(*form, key::Escape);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), 0);  // the index field it held
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "Src2");
  EXPECT_TRUE(data(1).Locked());

  startTextConstant(1);
  user.type(data(1), "x");
  user.pressKey(*form, 'Z', forms::shift::Ctrl);
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "Src2");
}

TEST_F(EditingTest, TypingCommitsIntoTheLinkTheSlotShowedWhenTheGridScrolls) {
  rows(12);
  grid->EnsureVisible(11);  // top 3, slot 8
  startTextConstant(8);
  user.type(data(8), "Last");
  user.pressKey(*form, key::Return);  // the end of the list: committed, focus kept
  EXPECT_EQ(grid->get_Link(11)->get_Source(), "Last");
  EXPECT_TRUE(data(8).hasFocus());

  grid->EnsureVisible(2);  // top 2, slot 0
  user.click(data(8));     // link 10
  startTextConstant(8);
  user.type(data(8), "Ten");
  user.pressKey(*form, key::Return);  // scrolls one row: the text lands in link 10
  EXPECT_EQ(grid->get_Link(10)->get_Source(), "Ten");
  EXPECT_EQ(grid->get_Link(10)->get_SourceType(), 1);
  EXPECT_EQ(scrollBar().Value(), 3);
  EXPECT_EQ(grid->get_LinkSelected(), 11);
  // The scroll goes back to the old position for the commit, then on to the new one.
  EXPECT_EQ(events, (Strings{"TextChange()", "TextChange(T)", "TextChange(Te)", "ScrollChange(2)", "Change",
                             "ScrollChange(3)", "ScrollChange(3)"}));
}

TEST_F(EditingTest, AnAddWhileTypingCommitsThroughTheSelectedRowsOwnSlot) {
  rows(12);
  grid->EnsureVisible(5);  // the last window: top 3, link 5 in slot 2
  ASSERT_EQ(scrollBar().Value(), 3);
  startTextConstant(2);
  user.type(data(2), "Typed");
  grid->Add("", -1, "", "");  // the host adds a row meanwhile
  EXPECT_EQ(grid->get_Link(5)->get_Source(), "Typed");
  EXPECT_EQ(grid->get_Link(5)->get_SourceType(), 1);
  EXPECT_EQ(grid->get_Link(8)->get_Source(), "Src9");
  EXPECT_TRUE(data(2).Locked());
}

// A host that disables the grid while a text constant is typed keeps what was typed.
TEST_F(EditingTest, DisablingWhileTypingCommitsTheTextConstant) {
  rows(3);
  user.click(data(1));
  startTextConstant(1);
  user.type(data(1), "Typed");
  grid->put_Enabled(false);
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "Typed");
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), 1);
  EXPECT_TRUE(data(1).Locked());
  EXPECT_EQ(grid->get_LinkSelected(), 1);
}

TEST_F(EditingTest, UndoAfterASortGoesToTheLinkThatWasSelected) {
  grid->put_AutoCaptionSeq(false);
  grid->put_Sorted(true);
  grid->Add("first", 0, "B", "B");
  grid->Add("second", 0, "C", "C");
  user.click(data(1));  // "C": the snapshot holds its index field "second"
  startTextConstant(1);
  user.type(data(1), "changed");
  grid->Add("new", 0, "A", "A");  // commits the typing, then sorts: "C" goes to index 2
  ASSERT_EQ(grid->get_Link(2)->get_Destination(), "C");
  ASSERT_EQ(grid->get_Link(2)->get_Source(), "changed");
  user.pressKey(data(1), key::Escape);
  EXPECT_EQ(grid->get_Link(2)->get_Source(), "second");  // its own link takes the snapshot back
  EXPECT_EQ(grid->get_Link(2)->get_SourceType(), 0);
  EXPECT_EQ(grid->get_Link(1)->get_Destination(), "B");  // the row now at the slot is untouched
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "first");
}

TEST_F(EditingTest, TheButtonsAskTheHostFirst) {
  rows(3);
  cancelQueries = true;
  user.click(button("cmdAddIndex"));
  user.click(data(1));
  user.click(button("cmdDeleteIndex"));
  user.click(data(1));
  user.click(part<forms::CommandButton>("cmdUp"));
  user.click(button("cmdDeleteAllIndex"));
  EXPECT_EQ(events, (Strings{"QueryAdd", "QueryDelete", "QueryMove", "QueryDeleteAll"}));
  EXPECT_EQ(grid->get_LinkCount(), 3);

  cancelQueries = false;
  events.clear();
  user.click(data(2));  // the last row
  user.click(button("cmdDeleteIndex"));
  EXPECT_EQ(events, (Strings{"QueryDelete", "BeforeChange", "Change"}));
  EXPECT_EQ(grid->get_LinkSelected(), 1);  // the new last row
  user.click(button("cmdAddIndex"));  // numbered rows: an undefined row, scrolled to and focused
  EXPECT_EQ(grid->get_LinkCount(), 3);
  EXPECT_EQ(grid->get_Link(2)->get_SourceType(), -1);
  EXPECT_EQ(grid->get_LinkSelected(), 2);
  EXPECT_TRUE(data(2).hasFocus());
  events.clear();
  user.click(part<forms::CommandButton>("cmdUp"));  // the focus stays in the row
  EXPECT_EQ(events, (Strings{"QueryMove", "BeforeChange", "Change"}));
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), -1);
  EXPECT_EQ(grid->get_Link(2)->get_Source(), "Src2");
  events.clear();
  user.click(button("cmdDeleteAllIndex"));
  EXPECT_EQ(events, (Strings{"QueryDeleteAll", "BeforeChange", "Change"}));
  EXPECT_EQ(grid->get_LinkCount(), 0);
}

TEST_F(EditingTest, TheAddButtonShowsItsFailureInAMessageBox) {
  grid->put_AutoCaptionSeq(false);
  user.answerMessageBox(1);
  user.click(button("cmdAddIndex"));
  user.expectDone();
  auto boxes = user.requests(forms::ScriptedUser::Request::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].text, "A caption must be supplied when the AutoCaptionSeq property is set to false.");
  EXPECT_EQ(boxes[0].style, 48);  // exclamation, OK
  EXPECT_EQ(grid->get_LinkCount(), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Change"), 0);
}

TEST_F(EditingTest, DeletingThroughTheButtonBelowTheLimitEnablesAddAgain) {
  grid->put_MaxLinks(2);
  rows(2);
  ASSERT_FALSE(button("cmdAddIndex").Enabled());
  user.click(data(0));
  user.click(button("cmdDeleteIndex"));
  EXPECT_TRUE(button("cmdAddIndex").Enabled());
  user.click(button("cmdAddIndex"));
  EXPECT_EQ(grid->get_LinkCount(), 2);
  EXPECT_FALSE(button("cmdAddIndex").Enabled());
}

TEST_F(EditingTest, ErrorsInTheGridsOwnHandlersReachTheHostAsAnErrorEvent) {
  rows(2);
  // A host whose Change handler fails makes the Delete button's handler fail.
  journal->Change = [&] { rt::raise(0x7005, "Host", "host failed"); };
  user.click(data(0));
  user.click(button("cmdDeleteIndex"));
  EXPECT_EQ(events.back(), "Error(28677,host failed,QORLinks,0)");
}

// A failure inside the scroll handling (here the commit of typed text, whose
// Change the host fails) reaches the host with the failing handler's own source,
// and the scroll that failed raises no ScrollChange.
TEST_F(EditingTest, AFailedScrollReportsTheSourceOfTheFailure) {
  rows(12);
  grid->EnsureVisible(2);
  user.click(data(8));
  startTextConstant(8);
  user.type(data(8), "Ten");
  journal->Change = [&] { rt::raise(0x7005, "Host", "host failed"); };
  user.pressKey(*form, key::Return);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "Error(28677,host failed,Host,0)");
}

TEST_F(EditingTest, ShiftTabReturnsToWhereTheFocusWasInTheGrid) {
  rows(3);
  forms::TextBox& after = form->add<forms::TextBox>("txtAfter");
  user.click(data(1));
  user.click(after);
  user.pressKey(*form, key::Tab, forms::shift::Shift);
  EXPECT_TRUE(data(1).hasFocus());
  // Clicking a row's caption cell focuses and selects the row.
  user.click(caption(2));
  EXPECT_TRUE(data(2).hasFocus());
  EXPECT_EQ(grid->get_LinkSelected(), 2);
}

}  // namespace
}  // namespace qorlinks::testing

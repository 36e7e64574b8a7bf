// The grid's rows and the operations on them, driven as a host drives them: add
// with its tests, delete, move, remove all, sort, the records Link hands out, and
// the events around each, also late-bound by dispatch identifier.
#include "Common/QORLinksCtl/tests/GridFixture.h"

#include "Platform/Runtime/Convert.h"

namespace qorlinks::testing {
namespace {

using Strings = std::vector<std::string>;

class ModelTest : public GridTest {
 protected:
  ModelTest() {
    grid->put_AutoCaptionSeq(false);
    show();
    events.clear();
  }
};

TEST_F(ModelTest, AddRefusesEachFailingTestWithItsErrorAndSource) {
  grid->Add("Vendor", 0, "ABC", "Abc");
  std::string s254(254, 's'), s255(255, 's');
  struct Case {
    const char* what;
    std::string source;
    int32_t type;
    std::string dest, caption;
    int32_t number;
    const char* errSource;
    const char* text;
  } cases[] = {
      {"no caption", "x", 0, "D", "  ", static_cast<int32_t>(0x80040200), "QORLinks.Add()",
       "A caption must be supplied when the AutoCaptionSeq property is set to false."},
      {"duplicate in case and spaces", "x", 0, "abc ", "C", static_cast<int32_t>(0x80040207),
       "QORLinks.RaiseIfDuplicateDestination()", "Duplicate destination key"},
      {"source of 255", s255, 0, "D", "C", static_cast<int32_t>(0x8004020A), "QORLinks.Add",
       "Source too long: 254 characters max."},
      {"destination of 255", "x", 0, s255, "C", static_cast<int32_t>(0x80040208), "QORLinks.Add",
       "Destination too long: 254 characters max."},
      {"source type 5", "x", 5, "D", "C", static_cast<int32_t>(0x80040209), "QORLinks.Add", "Invalid SourceType"},
      {"source type -2", "x", -2, "D", "C", static_cast<int32_t>(0x80040209), "QORLinks.Add", "Invalid SourceType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    Raised r = raised([&] { grid->Add(c.source, c.type, c.dest, c.caption); });
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.source, c.errSource);
    EXPECT_EQ(r.description, c.text);
    EXPECT_EQ(events, Strings{"BeforeChange"});  // no Change after a refused row
    EXPECT_EQ(grid->get_LinkCount(), 1);
  }
  // Texts of 254 characters and every source type -1 to 4 are taken, untrimmed.
  for (int32_t type = -1; type <= 4; ++type) grid->Add(s254, type, "T" + std::to_string(type), " cap ");
  grid->Add("x", 0, s254, "C");
  EXPECT_EQ(grid->get_LinkCount(), 8);
  EXPECT_EQ(grid->get_Link(1)->get_SourceType(), -1);
  EXPECT_EQ(grid->get_Link(6)->get_SourceType(), 4);
  EXPECT_EQ(grid->get_Link(1)->get_Caption(), " cap ");
}

TEST_F(ModelTest, TheLimitIsTestedBeforeAnyEventAndDisablesTheAddButton) {
  grid->put_MaxLinks(0);
  Raised r = raised([&] { grid->Add("x", 0, "D", "C"); });
  EXPECT_EQ(r.number, static_cast<int32_t>(0x80040206));
  EXPECT_EQ(r.source, "QORLinks.Add()");
  EXPECT_EQ(r.description, "Maximum number of links has been reached. Unable to add more.");
  EXPECT_TRUE(events.empty());

  grid->put_MaxLinks(4);
  addRows(3);
  EXPECT_TRUE(button("cmdAddIndex").Enabled());
  addRows(1, "G");
  EXPECT_FALSE(button("cmdAddIndex").Enabled());
  grid->put_Enabled(false);
  grid->put_Enabled(true);  // enabling the grid keeps the full grid's Add disabled
  EXPECT_FALSE(button("cmdAddIndex").Enabled());
  EXPECT_EQ(raised([&] { grid->Add("x", 0, "D", "C"); }).number, static_cast<int32_t>(0x80040206));
  EXPECT_EQ(raised([&] { grid->put_MaxLinks(-2); }).source, "MaxLinks");
  EXPECT_EQ(grid->get_MaxLinks(), 4);
}

TEST_F(ModelTest, NumberedRowsTakeTheirPositionAsCaptionAndDestination) {
  grid->put_AutoCaptionSeq(true);
  grid->Add("a", 0, "X", "");
  grid->Add("b", 0, "X", "");  // the given destination is ignored: no duplicate
  grid->Add("c", 0, "X", "");
  EXPECT_EQ(destinations(), (Strings{"1", "2", "3"}));
  EXPECT_EQ(grid->get_Link(2)->get_Caption(), "3");
  grid->Add("d", 0, "", "");
  // Deleting the second of four renumbers the rest.
  grid->EnsureVisible(1);
  grid->Delete();
  EXPECT_EQ(destinations(), (Strings{"1", "2", "3"}));
  EXPECT_EQ(grid->get_Link(1)->get_Source(), "c");
  // Moving row 0 down: the destinations travel, the captions stay with the places.
  grid->EnsureVisible(0);
  grid->MoveDown();
  EXPECT_EQ(destinations(), (Strings{"2", "1", "3"}));
  EXPECT_EQ(grid->get_Link(0)->get_Caption(), "1");
  EXPECT_EQ(grid->get_Link(1)->get_Caption(), "2");
}

// Switching numbering on renumbers the rows already there, shows it and tells
// the host; switching it off leaves the numbers.
TEST_F(ModelTest, NumberingSwitchedOnRenumbersTheRowsAlreadyThere) {
  grid->Add("a", 0, "Title", "Title");
  grid->Add("b", 0, "Subject", "Subj");
  std::vector<std::string> changed;
  uc->PropertyChangedNotify.connect([&](const std::string& name) { changed.push_back(name); });
  grid->put_AutoCaptionSeq(true);
  EXPECT_EQ(destinations(), (Strings{"1", "2"}));
  EXPECT_EQ(grid->get_Link(1)->get_Caption(), "2");
  EXPECT_EQ(caption(1).Text(), "2");
  EXPECT_EQ(changed, (Strings{"AutoCaptionSeq"}));
  grid->put_AutoCaptionSeq(false);
  EXPECT_EQ(destinations(), (Strings{"1", "2"}));
  EXPECT_EQ(grid->get_Link(0)->get_Caption(), "1");
}

TEST_F(ModelTest, TheFirstRowIsSelectedAndEventsComeInOrderAroundAHandlerThatCallsBack) {
  // A Change handler of the first add adds a row of its own; its BeforeChange sees
  // the grid with the first row, its Change with both.
  std::vector<int16_t> countsSeen;
  journal->BeforeChange = [&] {
    events.push_back("BeforeChange");
    countsSeen.push_back(grid->get_LinkCount());
  };
  journal->Change = [&] {
    events.push_back("Change");
    countsSeen.push_back(grid->get_LinkCount());
    if (grid->get_LinkCount() == 1) grid->Add("inner", 0, "Inner", "Inner");
  };
  grid->Add("outer", 0, "Outer", "Outer");
  EXPECT_EQ(events, (Strings{"BeforeChange", "Change", "BeforeChange", "Change"}));
  EXPECT_EQ(countsSeen, (std::vector<int16_t>{0, 1, 1, 2}));
  EXPECT_EQ(grid->get_LinkSelected(), 0);
}

TEST_F(ModelTest, DeleteAndMoveAtTheEnds) {
  addRows(4);
  EXPECT_EQ(raised([&] {
              grid->EnsureVisible(0);
              grid->MoveUp();
            }).number,
            0);
  EXPECT_EQ(destinations(), (Strings{"F1", "F2", "F3", "F4"}));
  grid->EnsureVisible(3);
  events.clear();
  grid->MoveDown();  // the last row stays
  EXPECT_EQ(events, (Strings{"BeforeChange", "Change"}));
  grid->MoveUp();
  EXPECT_EQ(destinations(), (Strings{"F1", "F2", "F4", "F3"}));
  EXPECT_EQ(grid->get_LinkSelected(), 2);

  // Delete without a selection: refused, no event; after a delete, no selection.
  grid->Delete();
  EXPECT_EQ(grid->get_LinkSelected(), -1);
  events.clear();
  Raised r = raised([&] { grid->Delete(); });
  EXPECT_EQ(r.number, static_cast<int32_t>(0x80040205));
  EXPECT_EQ(r.source, "QORLinks.DeleteIndex");
  EXPECT_EQ(r.description, "Bad Index");
  EXPECT_TRUE(events.empty());
  // Moving without a selection fails with 9 after BeforeChange; nothing moves.
  EXPECT_EQ(raised([&] { grid->MoveDown(); }).number, 9);
  EXPECT_EQ(events, Strings{"BeforeChange"});
  EXPECT_EQ(destinations(), (Strings{"F1", "F2", "F3"}));
}

// A row's custom constants belong to the row: they move with it and close up
// behind a deleted row.
TEST_F(ModelTest, CustomConstantListsTravelWithTheirRows) {
  addRows(3);
  grid->put_CustomPopupMenu(0, ",A");
  grid->put_CustomPopupMenu(1, ",B");
  grid->put_CustomPopupMenu(2, ",C");
  auto lists = [&] {
    Strings out;
    for (int16_t i = 0; i < grid->get_LinkCount(); ++i) out.push_back(grid->get_CustomPopupMenu(i));
    return out;
  };
  grid->EnsureVisible(0);
  grid->MoveDown();
  EXPECT_EQ(lists(), (Strings{",B", ",A", ",C"}));
  grid->EnsureVisible(0);
  grid->Delete();
  EXPECT_EQ(lists(), (Strings{",A", ",C"}));
  EXPECT_EQ(destinations(), (Strings{"F1", "F3"}));
}

TEST_F(ModelTest, MovingWhileScrolledFollowsTheRowWithTheWindow) {
  addRows(12);
  grid->EnsureVisible(3);  // top 3, slot 0
  ASSERT_EQ(scrollBar().Value(), 3);
  events.clear();
  grid->MoveUp();  // the top row moves up: the window scrolls with it
  EXPECT_EQ(scrollBar().Value(), 2);
  EXPECT_EQ(grid->get_Link(2)->get_Destination(), "F4");
  EXPECT_TRUE(data(0).hasFocus());
  EXPECT_EQ(events.front(), "BeforeChange");
  EXPECT_EQ(events.back(), "Change");
  EXPECT_NE(std::find(events.begin(), events.end(), "ScrollChange(2)"), events.end());

  grid->EnsureVisible(2);  // top 2, slot 0
  grid->EnsureVisible(10);  // beyond the last window's top (3): top 3, slot 7
  ASSERT_EQ(scrollBar().Value(), 3);
  grid->EnsureVisible(2);
  grid->put_Sorted(false);
  grid->EnsureVisible(10);  // slot 8 of the window at 2 would be it; the last window shows it at 7
  grid->MoveDown();         // slot 7 is not the bottom slot: no scroll
  EXPECT_EQ(scrollBar().Value(), 3);
  EXPECT_EQ(grid->get_LinkSelected(), 11);
  grid->EnsureVisible(2);
  grid->EnsureVisible(2 + 8 - 1);  // index 9: top 3 (last window), slot 6
  grid->EnsureVisible(1);           // top 1
  // The bottom row of the window at 1 is index 9: moving it down scrolls one row.
  uc->findArray("txtIndexData")->Item(8).SetFocus();
  ASSERT_EQ(grid->get_LinkSelected(), 9);
  grid->MoveDown();
  EXPECT_EQ(scrollBar().Value(), 2);
  EXPECT_EQ(grid->get_LinkSelected(), 10);
  EXPECT_TRUE(data(8).hasFocus());
}

TEST_F(ModelTest, SortingPutsNumbersByValueAheadOfWords) {
  grid->Add("", -1, "d1", "10");
  grid->Add("", -1, "d2", "9");
  grid->Add("", -1, "d3", "b");
  grid->Add("", -1, "d4", "A");
  grid->EnsureVisible(0);
  rt::Ref<qorlib::_QORLink> first = grid->get_Link(0);
  grid->put_Sorted(true);
  std::vector<std::string> captions;
  for (int16_t i = 0; i < 4; ++i) captions.push_back(grid->get_Link(i)->get_Caption());
  EXPECT_EQ(captions, (Strings{"9", "10", "A", "b"}));
  // The records move with their links; the selection index stays.
  EXPECT_EQ(grid->get_Link(1).get(), first.get());
  EXPECT_EQ(grid->get_LinkSelected(), 0);
  // Each later add sorts again.
  grid->Add("", -1, "d5", "1");
  EXPECT_EQ(grid->get_Link(0)->get_Caption(), "1");
}

// A Change handler of Add on a sorted grid sees the new row already in its place.
TEST_F(ModelTest, AChangeRaisedByAddOnASortedGridSeesTheRowInItsSortedPlace) {
  grid->put_Sorted(true);
  grid->Add("", -1, "d1", "b");
  grid->Add("", -1, "d2", "c");
  std::vector<std::string> seen;
  auto watcher = rt::make<QORLinksEvents>();
  watcher->Change = [&] {
    std::string rows;
    for (int16_t i = 0; i < grid->get_LinkCount(); ++i) rows += grid->get_Link(i)->get_Caption() + ",";
    seen.push_back(rows);
  };
  const uint32_t cookie = grid->Advise(watcher);
  grid->Add("", -1, "d3", "a");
  EXPECT_EQ(seen, (Strings{"a,b,c,"}));
  grid->Unadvise(cookie);
}

TEST_F(ModelTest, SortingNumberedRowsKeepsTheirOrder) {
  grid->put_AutoCaptionSeq(true);
  for (int i = 0; i < 11; ++i) grid->Add("s" + std::to_string(i), 0, "", "");
  grid->put_Sorted(true);
  EXPECT_EQ(grid->get_Link(9)->get_Caption(), "10");  // "10" after "9", not after "1"
  EXPECT_EQ(grid->get_Link(9)->get_Source(), "s9");
  EXPECT_EQ(grid->get_Link(10)->get_Destination(), "11");
}

TEST_F(ModelTest, LinkHandsOutTheRowsOwnRecordWhichStaysAtItsIndex) {
  addRows(3);
  Raised r = raised([&] { grid->get_Link(3); });
  EXPECT_EQ(r.number, static_cast<int32_t>(0x80040205));
  EXPECT_EQ(r.source, "QORLinks.Link");
  EXPECT_EQ(raised([&] { grid->get_Link(-1); }).number, static_cast<int32_t>(0x80040205));
  rt::Ref<qorlib::_QORLink> row0 = grid->get_Link(0), row1 = grid->get_Link(1);
  row0->put_Source("Changed");
  EXPECT_EQ(grid->get_Link(0)->get_Source(), "Changed");
  grid->EnsureVisible(0);
  grid->Delete();
  EXPECT_EQ(row0->get_Destination(), "F2");  // the record at 0 took the next link's values
  grid->EnsureVisible(0);
  grid->MoveDown();
  EXPECT_EQ(row1->get_Destination(), "F2");
}

TEST_F(ModelTest, RemoveAllRaisesNothingAndANewFirstRowHasNoCustomConstants) {
  addRows(2);
  grid->put_CustomPopupMenu(0, ",Yes,No");
  events.clear();
  grid->RemoveAll();
  EXPECT_EQ(grid->get_LinkCount(), 0);
  EXPECT_EQ(grid->get_LinkSelected(), -1);
  EXPECT_TRUE(events.empty());
  // The emptied grid keeps index 0's list for CustomPopupMenu...
  EXPECT_EQ(grid->get_CustomPopupMenu(0), ",Yes,No");
  // ...but a new row starts without one.
  addRows(1);
  EXPECT_EQ(grid->get_CustomPopupMenu(0), "");
  EXPECT_EQ(raised([&] { grid->get_CustomPopupMenu(1); }).number, 9);
}

TEST_F(ModelTest, AHostDrivesTheGridByDispatchIdentifiersOnly) {
  rt::Object* o = uc;
  auto call = [&](int32_t id, rt::InvokeKind kind, std::vector<rt::Variant> args = {}) {
    return o->invoke(id, kind, args);
  };
  // The dispatch identifiers as the type library gives them.
  call(0x68030016, rt::InvokeKind::PropertyPut, {rt::Variant(false)});  // AutoCaptionSeq
  call(0x6003001C, rt::InvokeKind::Method,
       {rt::Variant("Title"), rt::Variant(int32_t{1}), rt::Variant("PDF Title"), rt::Variant("Title")});  // Add
  call(0x6003001C, rt::InvokeKind::Method,
       {rt::Variant("Vendor"), rt::Variant(int32_t{0}), rt::Variant("PDF Author"), rt::Variant("Author")});
  EXPECT_EQ(rt::CInt(call(0x68030010, rt::InvokeKind::PropertyGet)), 2);  // LinkCount
  rt::Variant link = call(0x68030011, rt::InvokeKind::PropertyGet, {rt::Variant(int16_t{1})});  // Link
  EXPECT_EQ(rt::CStr(rt::getProperty(link.asObject().get(), "Destination")), "PDF Author");
  EXPECT_EQ(rt::CLng(rt::getProperty(link.asObject().get(), "SourceType")), 0);
  call(0x68030014, rt::InvokeKind::PropertyPut, {rt::Variant(false)});  // Enabled
  EXPECT_FALSE(rt::CBool(call(0x68030014, rt::InvokeKind::PropertyGet)));
  rt::setProperty(o, "Enabled", rt::Variant(true));  // hosts that switch every control by name
  EXPECT_TRUE(grid->get_Enabled());
  EXPECT_EQ(rt::CLng(call(0x68030000, rt::InvokeKind::PropertyGet)), 0);     // SortType, inert
  EXPECT_FALSE(rt::CBool(call(0x68030001, rt::InvokeKind::PropertyGet)));   // VisibleScrollBar, inert
  call(0x60030056, rt::InvokeKind::Method);                                  // RemoveAll
  EXPECT_EQ(rt::CInt(call(0x68030010, rt::InvokeKind::PropertyGet)), 0);
  EXPECT_EQ(o->idOfName("EnsureVisible"), 0x60030057);
  EXPECT_EQ(o->idOfName("ShowAboutBox"), -552);
  EXPECT_EQ(o->idOfName("m_oSetupData"), 0x40030000);
  EXPECT_EQ(o->idOfName("MenuCustom"), 0x4003001C);
  EXPECT_EQ(raised([&] { call(0x60030057, rt::InvokeKind::Method, {rt::Variant(int16_t{0})}); }).number,
            static_cast<int32_t>(0x80040205));
}

}  // namespace
}  // namespace qorlinks::testing

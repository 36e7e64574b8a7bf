// The folder-levels control on a host form: the level chain and its limits, the
// selection, the buttons with their events, collapsing, the enabled look, the
// layout and focus entry, the property rules and the property bag.
#include <gtest/gtest.h>

#include "Common/QORFolder/QORFolder.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/ControlArray.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Forms/TreeView.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"

namespace qorfolder {
namespace {

using Log = std::vector<std::string>;

// A sink that writes the events it receives to the fixture's log and answers the two queries from
// its flags. It holds the log by reference, so the log must outlive it.
class Host : public __QORFolder {
 public:
  explicit Host(Log& log) : log_(log) {}
  bool cancelAdd = false, cancelDelete = false;
  std::vector<int32_t> dispids;
  // Notes the raw identifier before the base class turns it into a method call, so a case can
  // check what came over the late bound path as well as which method ran.
  rt::Variant invoke(int32_t id, rt::InvokeKind kind, std::vector<rt::Variant>& a) override {
    dispids.push_back(id);
    return __QORFolder::invoke(id, kind, a);
  }
  void Change() override { log_.push_back("Change"); }
  void QueryAdd(bool& bCancel) override {
    log_.push_back("QueryAdd");
    // Overwrites whatever the caller passed in; the base class's invoke then copies the answer
    // back into the by-reference argument.
    bCancel = cancelAdd;
  }
  void QueryDelete(bool& bCancel) override {
    log_.push_back("QueryDelete");
    bCancel = cancelDelete;
  }

 private:
  Log& log_;
};

// Gives the error that the call raises, or one with number 0 when it returns normally, so a
// missing error shows up as a failed comparison. Exceptions of other types pass through to the
// test framework.
rt::Error raisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& e) {
    return e;
  }
  return rt::Error(0, {}, {});
}

// Each case starts with a fresh form carrying one control with a connected host. A case may call
// place again for a new control; control, folder and host then refer to the newest one, while the
// form and the log are shared by all of them.
class FolderTest : public ::testing::Test {
 protected:
  // The member initializers have run by now, so place finds the form and the log ready.
  FolderTest() { place(nullptr); }
  ~FolderTest() override { forms::Unload(*form); }

  // Places the control on the form, newly or from a saved property bag.
  void place(forms::PropertyBag* bag) {
    control = rt::CreateObject(kProgIdQORFolder);
    // Counting up before use names the controls QORFolder1, QORFolder2 and so on, which keeps the
    // names distinct when a case places several on the same form.
    uc = &forms::siteUserControl(*form, control, "QORFolder" + std::to_string(++placed), bag);
    folder = rt::queryInterface<_QORFolder>(control);
    // Connected after siting, so whatever happens while the control loads its properties is not in
    // the log.
    host = rt::make<Host>(log);
    rt::queryInterface<IQORFolderEvents>(control)->Advise(rt::Ref<rt::Object>(host));
  }
  forms::TreeView& tree() { return uc->control<forms::TreeView>("tvFolders"); }
  forms::CommandButton& button(int16_t i) {
    return static_cast<forms::CommandButton&>(uc->findArray("cmdFolder")->Item(i));
  }
  forms::CommandButton& addButton() { return button(0); }
  forms::CommandButton& deleteButton() { return button(1); }
  void addLevels(int n) {
    // ASSERT_TRUE leaves only this helper: after a refused Add the remaining levels are skipped,
    // but the calling case runs on with a shorter chain.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(folder->Add());
  }
  // The levels as "key:text:parent key:expanded", in order.
  std::vector<std::string> chain() {
    std::vector<std::string> out;
    for (const rt::Variant& v : tree().Nodes().enumerate()) {
      auto* n = static_cast<forms::TreeNode*>(v.asObject().get());
      // The first level has no parent and leaves that part empty, which gives the double colon in
      // "F1:Folder Level 1::closed".
      out.push_back(n->Key() + ":" + n->Text() + ":" + (n->Parent() ? n->Parent()->Key() : "") + ":" +
                    (n->Expanded() ? "open" : "closed"));
    }
    return out;
  }

  // Declared ahead of host because members are destroyed in reverse order: the log that the host
  // refers to goes last.
  Log log;
  forms::ScriptedUser user;
  rt::Ref<forms::Form> form = rt::make<forms::Form>();
  int placed = 0;
  rt::Ref<rt::Object> control;
  forms::UserControl* uc = nullptr;
  rt::Ref<_QORFolder> folder;
  rt::Ref<Host> host;
};

TEST_F(FolderTest, ANewControlHasNoLevelsAndOnlyAddEnabled) {
  EXPECT_EQ(folder->get_Count(), 0);
  EXPECT_EQ(folder->get_Selected(), -1);
  EXPECT_TRUE(addButton().Enabled());
  // Count 0 already equals the initial MinCount of 0, so there is nothing Delete may remove.
  EXPECT_FALSE(deleteButton().Enabled());
  EXPECT_EQ(addButton().Caption(), "A&dd Folder");
  EXPECT_EQ(deleteButton().Caption(), "Dele&te Folder");
  EXPECT_EQ(folder->get_FolderRootName(), "Folder Level ");
}

TEST_F(FolderTest, AddBuildsANestedChainWithTheDeepestSelectedAndClosed) {
  // Before the form is shown the focus cannot reach the tree: the levels are added
  // all the same, and Add says so.
  addLevels(1);
  EXPECT_EQ(chain(), (std::vector<std::string>{"F1:Folder Level 1::closed"}));  // a lone first level is closed
  addLevels(2);
  // Adding a child opens its parent: F1 was closed while alone and is open once F2 hangs below it.
  // Only the deepest level, F3, stays closed.
  EXPECT_EQ(chain(), (std::vector<std::string>{"F1:Folder Level 1::open", "F2:Folder Level 2:F1:open",
                                               "F3:Folder Level 3:F2:closed"}));
  EXPECT_EQ(folder->get_Selected(), 3);
  // Pictures 2 and 1 are the yellow closed and open folders of the image list.
  EXPECT_EQ(tree().Nodes().Item(rt::Variant(int32_t{3})).Image().asLong(), 2);
  EXPECT_EQ(tree().Nodes().Item(rt::Variant(int32_t{3})).ExpandedImage().asLong(), 1);
  // Three levels and seven more make ten, exactly the initial MaxCount, so the last Add is still
  // accepted.
  addLevels(7);
  EXPECT_EQ(tree().Nodes().Item(rt::Variant(int32_t{10})).Text(), "Folder Level 10");
  EXPECT_TRUE(log.empty());  // methods raise no event

  form->Show();
  // With the form visible the focus can move, so put_Selected completes without raising.
  folder->put_Selected(2);
  EXPECT_TRUE(tree().hasFocus());
}

TEST_F(FolderTest, TheLimitsRefuseAndTheButtonsFollow) {
  folder->put_MaxCount(2);
  addLevels(2);
  EXPECT_FALSE(folder->Add());
  EXPECT_EQ(folder->get_Count(), 2);
  EXPECT_FALSE(addButton().Enabled());

  // MinCount may equal MaxCount. With both at 2 and two levels present the chain can neither grow
  // nor shrink.
  folder->put_MinCount(2);
  EXPECT_FALSE(folder->Delete());
  EXPECT_EQ(folder->get_Count(), 2);
  EXPECT_FALSE(deleteButton().Enabled());

  place(nullptr);
  // MaxCount 0 is valid while MinCount is 0, and the Add button goes off at once, without waiting
  // for a change to the chain.
  folder->put_MaxCount(0);
  EXPECT_FALSE(addButton().Enabled());

  place(nullptr);
  folder->put_MaxCount(4);
  folder->put_MinCount(2);
  // The button is checked before each Add, at 0 to 3 levels; the fourth level reaches MaxCount and
  // switches it off. Delete stays on because 4 is above MinCount 2.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(addButton().Enabled()) << i;
    ASSERT_TRUE(folder->Add());
  }
  EXPECT_FALSE(addButton().Enabled());
  EXPECT_TRUE(deleteButton().Enabled());
}

TEST_F(FolderTest, DeleteRemovesTheDeepestAndKeepsTheSelectionWhereItCan) {
  // A selection below the first level stays on its level, or goes to the new deepest
  // when its own level went; the first level's goes to the new deepest too.
  struct Case {
    // In {3, 2, 2} the kept level is also the new deepest, so that row cannot tell the two rules
    // apart. {4, 2, 2} and {5, 3, 3} can: the new deepest would be 3 and 4, yet the selection
    // stays. {4, 1, 3} shows the first level giving way to the new deepest.
    int levels;
    int16_t selected, after;
  } cases[] = {{3, 3, 2}, {3, 2, 2}, {3, 1, 2}, {4, 2, 2}, {5, 3, 3}, {4, 1, 3}};
  for (const Case& c : cases) {
    place(nullptr);
    addLevels(c.levels);
    // Selects through the tree itself, because put_Selected also moves the focus, which raises
    // while the form is not shown.
    tree().setSelectedItem(&tree().Nodes().Item(rt::Variant(int32_t{c.selected})));
    EXPECT_TRUE(folder->Delete());
    std::vector<std::string> shorter;
    // Builds the chain expected with one level fewer. From three levels, i runs over 1 and 2: F1
    // is open and F2 closed, so Delete must also close the level that has become the deepest.
    for (int i = 1; i < c.levels; ++i) {
      shorter.push_back("F" + std::to_string(i) + ":Folder Level " + std::to_string(i) + ":" +
                        (i > 1 ? "F" + std::to_string(i - 1) : std::string()) + ":" + (i < c.levels - 1 ? "open" : "closed"));
    }
    EXPECT_EQ(chain(), shorter) << c.levels;
    EXPECT_EQ(folder->get_Selected(), c.after) << c.levels << " levels, level " << c.selected << " selected";
  }
  place(nullptr);
  addLevels(1);
  EXPECT_TRUE(folder->Delete());
  EXPECT_EQ(folder->get_Count(), 0);
  EXPECT_EQ(folder->get_Selected(), -1);
}

TEST_F(FolderTest, ADisabledControlChangesNothingAndLooksGrey) {
  addLevels(2);
  folder->put_Enabled(false);
  // True here means only that nothing was refused; the count below shows that neither call changed
  // the chain.
  EXPECT_TRUE(folder->Add());
  EXPECT_TRUE(folder->Delete());
  EXPECT_EQ(folder->get_Count(), 2);
  folder->put_Selected(1);
  folder->put_Selected(99);  // ignored, no error
  EXPECT_EQ(folder->get_Selected(), 2);
  EXPECT_FALSE(addButton().Enabled());
  EXPECT_FALSE(tree().Enabled());
  EXPECT_EQ(tree().BackColor(), 0xC0C0C0);
  // Pictures 4 and 3 are the grey closed and open folders; existing nodes are switched over, not
  // just later ones.
  EXPECT_EQ(tree().Nodes().Item(rt::Variant(int32_t{1})).Image().asLong(), 4);
  EXPECT_EQ(tree().Nodes().Item(rt::Variant(int32_t{1})).ExpandedImage().asLong(), 3);

  folder->put_Enabled(true);
  EXPECT_EQ(tree().BackColor(), 0xFFFFFF);
  EXPECT_EQ(tree().Nodes().Item(rt::Variant(int32_t{1})).Image().asLong(), 2);
  EXPECT_TRUE(addButton().Enabled());
  EXPECT_TRUE(deleteButton().Enabled());

  // Enabled again, the buttons follow the limits, not only the switch.
  folder->put_MinCount(2);
  folder->put_Enabled(false);
  folder->put_Enabled(true);
  EXPECT_TRUE(addButton().Enabled());
  EXPECT_FALSE(deleteButton().Enabled());
  folder->put_MinCount(0);
  folder->put_MaxCount(2);
  // Two levels now meet MaxCount 2 but lie above MinCount 0, so switching off and on must bring
  // back Delete alone.
  folder->put_Enabled(false);
  folder->put_Enabled(true);
  EXPECT_FALSE(addButton().Enabled());
  EXPECT_TRUE(deleteButton().Enabled());
}

TEST_F(FolderTest, TheButtonsAskTheHostThenChange) {
  form->Show();
  user.click(addButton());
  user.click(addButton());
  EXPECT_EQ(log, (Log{"QueryAdd", "Change", "QueryAdd", "Change"}));
  EXPECT_EQ(folder->get_Count(), 2);
  log.clear();
  host->cancelAdd = true;
  host->cancelDelete = true;
  // Both queries are refused: each click still asks the host, but no Change follows and both
  // levels remain.
  user.click(addButton());
  user.click(deleteButton());
  EXPECT_EQ(log, (Log{"QueryAdd", "QueryDelete"}));
  EXPECT_EQ(folder->get_Count(), 2);
  host->cancelDelete = false;
  log.clear();
  host->dispids.clear();
  user.click(deleteButton());
  EXPECT_EQ(log, (Log{"QueryDelete", "Change"}));
  EXPECT_EQ(folder->get_Count(), 1);
  user.click(tree());
  tree().userClickNode(tree().Nodes().Item(rt::Variant(int32_t{1})));
  // The click on Delete gives QueryDelete (2) and Change (1). The two clicks on the tree together
  // add a single Change, with no query before it.
  EXPECT_EQ(host->dispids, (std::vector<int32_t>{2, 1, 1}));
}

// A button whose add fails has no caller to raise to: the person reads the number
// and text of the failure, and the host hears of no change.
TEST_F(FolderTest, AFailedAddByTheButtonIsShownAndRaisesNoChange) {
  form->Show();
  folder->put_MaxCount(1);
  addLevels(1);
  log.clear();
  // With one level and MaxCount 1 the button is off. Switching it on by hand lets the click get as
  // far as the refused add.
  addButton().setEnabled(true);  // reached anyway
  // The answer is set up before the click, since the message box appears while the click is being
  // handled.
  user.answerMessageBox(sys::mb::OK);
  user.click(addButton());
  auto boxes = user.requests(forms::ScriptedUser::Request::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  // The number is 0x80040201 read as a signed 32-bit value. The box carries the general add or
  // delete text, not the one for a reached maximum.
  EXPECT_EQ(boxes[0].text, "-2147220991 : Unable to add or delete the folder");
  // The host is asked before the add is tried, so QueryAdd is logged even though the add then
  // fails.
  EXPECT_EQ(log, (Log{"QueryAdd"}));
  EXPECT_EQ(folder->get_Count(), 1);
}

TEST_F(FolderTest, CollapsingALevelIsUndoneUnlessCollapsible) {
  addLevels(2);
  forms::TreeNode& first = tree().Nodes().Item(rt::Variant(int32_t{1}));
  // Level 1 is open because level 2 lies below it. The collapse is undone before setExpanded
  // returns, so the next check already sees the level open.
  first.setExpanded(false);
  EXPECT_TRUE(first.Expanded());
  folder->put_Collapsible(true);
  first.setExpanded(false);
  EXPECT_FALSE(first.Expanded());
}

TEST_F(FolderTest, PropertyRulesRaiseTheControlsErrors) {
  struct Case {
    const char* name;
    std::function<void()> call;
    int32_t number;
    const char* text;
  } cases[] = {
      {"MinCount above MaxCount", [&] { folder->put_MinCount(11); }, 380, "Invalid property value"},
      {"negative MinCount", [&] { folder->put_MinCount(-1); }, 380, "Invalid property value"},
      {"negative MaxCount", [&] { folder->put_MaxCount(-1); }, 380, "Invalid property value"},
      {"LineStyle 2", [&] { folder->put_LineStyle(2); }, 380, "Invalid property value"},
      {"TreeStyle 6", [&] { folder->put_TreeStyle(6); }, 380, "Invalid property value"},
      {"blank caption", [&] { folder->put_CaptionAddButton("   "); }, 380, "Invalid property value"},
      {"blank delete caption", [&] { folder->put_CaptionDelButton(""); }, 380, "Invalid property value"},
      {"Selected one beyond Count", [&] { folder->put_Selected(1); }, 380, "Invalid property value"},
  };
  for (const Case& c : cases) {
    rt::Error e = raisedBy(c.call);
    EXPECT_EQ(e.number(), c.number) << c.name;
    EXPECT_EQ(e.source(), "QORFolder") << c.name;
    EXPECT_EQ(e.description(), c.text) << c.name;
  }
  // Raises the lower limit so that 2, valid on its own, is refused as the new MaxCount. The
  // refused call must leave the old 10 in place.
  folder->put_MinCount(3);
  EXPECT_EQ(raisedBy([&] { folder->put_MaxCount(2); }).number(), 380);
  EXPECT_EQ(folder->get_MaxCount(), 10);

  // A single level is enough to lock the prefix; otherwise old and new levels could carry
  // different names.
  addLevels(1);
  rt::Error e = raisedBy([&] { folder->put_FolderRootName("Level "); });
  EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040200u));
  EXPECT_EQ(e.description(), "Unable to make this change because folders already exist");
  EXPECT_EQ(folder->get_FolderRootName(), "Folder Level ");
}

// The identifiers are written out as numbers instead of using the dispid constants, so changing a
// constant makes this case fail. Hosts bind to the numbers.
TEST_F(FolderTest, HostsCallTheControlByItsDispatchIdentifiers) {
  auto call = [&](int32_t id, rt::InvokeKind kind, std::vector<rt::Variant> args = {}) {
    return control->invoke(id, kind, args);
  };
  call(0x6803000B, rt::InvokeKind::PropertyPut, {rt::Variant("Level ")});
  call(0x6803000E, rt::InvokeKind::PropertyPut, {rt::Variant(int16_t{3})});
  EXPECT_TRUE(rt::CBool(call(0x6003001D, rt::InvokeKind::Method)));
  EXPECT_TRUE(rt::CBool(call(0x6003001D, rt::InvokeKind::Method)));
  EXPECT_EQ(rt::CInt(call(0x6803000F, rt::InvokeKind::PropertyGet)), 2);
  EXPECT_EQ(tree().Nodes().Item(rt::Variant(int32_t{2})).Text(), "Level 2");
  EXPECT_TRUE(rt::CBool(call(0x6003001E, rt::InvokeKind::Method)));
  // Two levels were added and one deleted, so the selection has moved from the removed level 2 to
  // level 1.
  EXPECT_EQ(rt::CInt(call(0x6803000C, rt::InvokeKind::PropertyGet)), 1);
  call(0x68030007, rt::InvokeKind::PropertyPut, {rt::Variant(false)});
  EXPECT_FALSE(rt::CBool(call(0x68030007, rt::InvokeKind::PropertyGet)));
  EXPECT_EQ(control->idOfName("ShowAboutBox"), -552);
  EXPECT_EQ(control->idOfName("TreeStyle"), 0x68030004);
  EXPECT_EQ(control->idOfName("LineStyle"), 0x68030005);
  EXPECT_EQ(control->idOfName("Collapsible"), 0x68030006);
  EXPECT_EQ(control->idOfName("CaptionDelButton"), 0x68030008);
  EXPECT_EQ(control->idOfName("CaptionAddButton"), 0x68030009);
  EXPECT_EQ(control->idOfName("HideButtons"), 0x6803000A);
  EXPECT_EQ(control->idOfName("MinCount"), 0x6803000D);
}

TEST_F(FolderTest, TheTreeMakesRoomForTheButtons) {
  uc->setWidth(6285);
  // The buttons take 1810 of the 6285: a gap of 375 after the tree, which puts them at 4850, and
  // the 1435 that remain.
  EXPECT_EQ(tree().Width(), 4475);
  EXPECT_EQ(addButton().Left(), 4850);
  EXPECT_EQ(deleteButton().Left(), 4850);
  EXPECT_EQ(deleteButton().Top(), 480);
  folder->put_HideButtons(true);
  EXPECT_EQ(tree().Width(), 6285);
  EXPECT_FALSE(addButton().Visible());
  // At a width of 300 the room left beside the buttons would be 300 - 1810, a negative number, so
  // the tree's width stops at 0.
  uc->Move(0, 0, 300, 200);
  folder->put_HideButtons(false);
  EXPECT_EQ(tree().Width(), 0);
}

TEST_F(FolderTest, ShiftTabIntoTheControlGoesToTheDeleteButton) {
  // Added after the control, so it follows it in the tab order and Shift+Tab from it leads back
  // into the control.
  auto& after = form->add<forms::TextBox>("txtAfter");
  form->Show();
  // One level puts the count above MinCount 0 and enables the Delete button, which could not take
  // the focus otherwise.
  addLevels(1);
  after.SetFocus();
  user.pressKey(*form, forms::key::Tab, forms::shift::Shift);
  EXPECT_EQ(form->ActiveControl(), &deleteButton());
  // With the buttons hidden, entering backwards has to end on the tree.
  folder->put_HideButtons(true);
  after.SetFocus();
  user.pressKey(*form, forms::key::Tab, forms::shift::Shift);
  EXPECT_EQ(form->ActiveControl(), &tree());
}

TEST_F(FolderTest, ThePropertyBagRoundTrip) {
  // MaxCount goes first: a MinCount of 12 would be refused while the maximum is still 10.
  folder->put_MaxCount(15);
  folder->put_MinCount(12);
  folder->put_FolderRootName("Level ");
  folder->put_HideButtons(true);
  folder->put_Collapsible(true);
  folder->put_CaptionAddButton("More");
  folder->put_LineStyle(1);
  folder->put_TreeStyle(7);
  // Ending the control makes it write its properties, which savedProperties then hands over.
  uc->terminate();
  rt::Ref<forms::PropertyBag> bag = uc->savedProperties();
  // Eight properties were changed above, and Enabled makes nine.
  EXPECT_EQ(bag->size(), 9u);  // CaptionDelButton is at its default; Enabled is always written
  EXPECT_TRUE(bag->contains("Enabled"));

  // Loads a second control from the bag. Its limits of 12 and 15 must both arrive although 12
  // exceeds the initial maximum.
  place(bag.get());
  EXPECT_EQ(folder->get_MinCount(), 12);
  EXPECT_EQ(folder->get_MaxCount(), 15);
  EXPECT_EQ(folder->get_FolderRootName(), "Level ");
  EXPECT_TRUE(folder->get_HideButtons());
  EXPECT_TRUE(folder->get_Collapsible());
  EXPECT_EQ(addButton().Caption(), "More");
  EXPECT_EQ(tree().LineStyle(), 1);
  EXPECT_EQ(tree().Style(), 7);

  auto fresh = rt::make<forms::PropertyBag>();
  place(nullptr);
  uc->terminate();
  EXPECT_EQ(uc->savedProperties()->size(), 1u);  // only Enabled
}

TEST_F(FolderTest, ABadStoredPropertyIsShownAndTheRestKeepTheirDefaults) {
  auto bag = rt::make<forms::PropertyBag>();
  // The bad value is written to the bag first, yet the other three properties are still applied:
  // the control's reading order decides, not the order in the bag.
  bag->WriteProperty("TreeStyle", rt::Variant(int32_t{6}));
  bag->WriteProperty("CaptionAddButton", rt::Variant("More"));
  bag->WriteProperty("LineStyle", rt::Variant(int32_t{1}));
  bag->WriteProperty("MaxCount", rt::Variant(int16_t{4}));
  user.answerMessageBox(sys::mb::OK);
  place(bag.get());
  auto boxes = user.requests(forms::ScriptedUser::Request::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "QORFolder.ReadProperties");
  EXPECT_EQ(boxes[0].text, "380 : Invalid property value");
  EXPECT_EQ(boxes[0].style & sys::mb::Critical, sys::mb::Critical);
  // Applied up to the bad one, but not put on the constituents.
  EXPECT_EQ(folder->get_MaxCount(), 4);
  EXPECT_EQ(folder->get_LineStyle(), 1);
  EXPECT_EQ(folder->get_CaptionAddButton(), "More");
  // The property already reads 1 while the tree still has 0, because loading stopped before the
  // values were passed on to the constituents.
  EXPECT_EQ(tree().LineStyle(), 0);
  EXPECT_EQ(folder->get_TreeStyle(), 5);
  EXPECT_TRUE(folder->Add());  // still usable
}

}  // namespace
}  // namespace qorfolder

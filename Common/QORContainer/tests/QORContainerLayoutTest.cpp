// The frame's layout, keys, tab switching and help: the design-time layout of the
// tab control, the frame and the parent form, the button row, the minimum size,
// the release-script-name row, backward focus entry, Ctrl+(Shift+)Tab and F1.
#include <gtest/gtest.h>

#include "Common/QORContainer/tests/FrameHost.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Screen.h"

namespace qorcntnr::testing {
namespace {

using forms::key::F1;
using forms::key::Tab;
using forms::shift::Ctrl;
using forms::shift::Shift;

class LayoutTest : public FrameHost {
 protected:
  // The base fixture has already sited the frame when this runs, so these metrics count only for
  // paints and layouts from here on.
  LayoutTest() { forms::setScreenMetrics(&metrics); }
  // The metrics member is destroyed before the base destructor unloads the form, so the global
  // pointer must be withdrawn here or it would dangle.
  ~LayoutTest() override { forms::setScreenMetrics(nullptr); }
  forms::FixedScreenMetrics metrics;
};

TEST_F(LayoutTest, TheDesignLayoutSizesTheFrameItsTabControlAndTheForm) {
  metrics.captionPixels = 20;
  // Both sizes lie under the minimums of 5000 by 3000, so the frame falls back to its design size
  // of 7980 by 6300.
  frameControl->Move(300, 400, 4000, 2000);
  applyDesignLayout(*frameControl);
  EXPECT_EQ(frameControl->Width(), 7980);
  EXPECT_EQ(frameControl->Height(), 6300);
  EXPECT_EQ(frameControl->Left(), 5);
  EXPECT_EQ(frameControl->Top(), 5);
  // The frame's 7980 plus 115.
  EXPECT_EQ(form->Width(), 8095);
  // The frame's 6300 plus 100, and a caption of 20 pixels at 15 twips each, which is 300.
  EXPECT_EQ(form->Height(), 6400 + 20 * 15);
  EXPECT_EQ(form->StartUpPosition(), 2);
  EXPECT_EQ(form->BorderStyle(), 3);
  EXPECT_TRUE(form->ControlBox());
  EXPECT_FALSE(form->MinButton());
  EXPECT_FALSE(form->MaxButton());
  EXPECT_TRUE(form->KeyPreview());
  EXPECT_EQ(form->HelpContextID(), 1);
  EXPECT_EQ(tabs->Left(), 120);
  EXPECT_EQ(tabs->Top(), 720);
  // 7980 less 210; the height below is 6300 less 1250.
  EXPECT_EQ(tabs->Width(), 7770);
  EXPECT_EQ(tabs->Height(), 5050);
  EXPECT_EQ(tabs->Style(), 1);
  EXPECT_EQ(tabs->TabOrientation(), 0);
  EXPECT_EQ(tabs->TabsPerRow(), 6);
  EXPECT_TRUE(tabs->WordWrap());
  EXPECT_TRUE(tabs->ShowFocusRect());

  // With the name row: the tab control moves below it; the frame grew by the row.
  frame->put_ReleaseScriptName(true);
  EXPECT_EQ(frameControl->Height(), 6600);
  // Taking the row's 300 off again by hand gives the layout below the same base height of 6300 as
  // before, while the row itself stays shown.
  frameControl->setHeight(6300);
  applyDesignLayout(*frameControl);
  // The label is 255 high, so the top is 255 + 720 + 100 = 1075 and the height is 6300 - 1250 -
  // 255 - 45 = 4750.
  EXPECT_EQ(tabs->Top(), 1075);
  EXPECT_EQ(tabs->Height(), 4750);
  EXPECT_EQ(form->Height(), 6300 + 255 - 90 + 20 * 15);

  // Placed 6000 wide and 2000 high: only the height changes.
  frameControl->Move(0, 0, 6000, 2000);
  EXPECT_EQ(frameControl->Width(), 6000);
  EXPECT_EQ(frameControl->Height(), 6300);
}

TEST_F(LayoutTest, AtRunTimeThePaintPlacesOnlyTheButtons) {
  // A size the design layout would overwrite, so a width still at 1000 after the paint shows that
  // the layout was skipped.
  tabs->Move(0, 0, 1000, 1000);
  form->Show();  // paints, as the running form does
  EXPECT_EQ(tabs->Width(), 1000);
  EXPECT_FALSE(form->KeyPreview());
  // Each button takes 1020 plus a gap of 90. OK stands four such steps from the right edge, 7980 -
  // 4 * 1110 = 3540, and Help one step, 6870. The top is 6300 - 380 = 5920.
  int32_t lefts[] = {3540, 4650, 5760, 6870};
  const char* names[] = {"cmdOK", "cmdCancel", "cmdApply", "cmdHelp"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(button(names[i]).Left(), lefts[i]) << names[i];
    EXPECT_EQ(button(names[i]).Top(), 5920) << names[i];
  }
  frameControl->Move(0, 0, 4000, 2000);
  EXPECT_EQ(frameControl->Width(), 7980);
  EXPECT_EQ(frameControl->Height(), 6300);
  // This size is above both minimums and is kept. The buttons move only with a paint, hence the
  // Refresh before their places are checked.
  frameControl->Move(0, 0, 6000, 4000);
  frameControl->Refresh();
  EXPECT_EQ(frameControl->Height(), 4000);
  EXPECT_EQ(button("cmdHelp").Left(), 6000 - 1110);
  EXPECT_EQ(button("cmdHelp").Top(), 3620);
}

TEST_F(LayoutTest, TheNameRowGrowsTheFrameOnceAndShrinksItOnce) {
  int32_t h = frameControl->Height();
  frame->put_ReleaseScriptName(true);
  // Repeating the same value must not add another 300; the frame remembers whether the row's
  // height is already in.
  frame->put_ReleaseScriptName(true);
  EXPECT_EQ(frameControl->Height(), h + 300);
  EXPECT_TRUE(nameBox().Visible());
  EXPECT_TRUE(frameControl->control<forms::Label>("lblReleaseScriptName").Visible());
  frame->put_ReleaseScriptName(false);
  EXPECT_EQ(frameControl->Height(), h);
  EXPECT_FALSE(nameBox().Visible());
}

TEST_F(LayoutTest, EnterAndEscReachOKAndCancel) {
  start();
  // The focus sits in a host control on the tab, so the keys reach OK and Cancel only through the
  // Default and Cancel settings that the layout in start() made.
  auto& box = form->add<forms::TextBox>("txtSetting", tabs);
  box.SetFocus();
  user.pressKey(*form, forms::key::Return);
  EXPECT_EQ(log, (Log{"Unload userCanceled=False"}));
  // The host hid its form at the Unload event, so it has to be shown again before Escape can be
  // tried.
  form->Show();
  log.clear();
  user.pressKey(*form, forms::key::Escape);
  EXPECT_EQ(log, (Log{"Unload userCanceled=True"}));
}

TEST_F(LayoutTest, ShiftTabIntoTheFrameGoesToItsLastUsableElement) {
  // The rows go down the order of preference: the name box wins even with Help and Apply enabled,
  // then Help, then Apply, and Cancel is left when both are disabled.
  struct Case {
    bool nameRow, helpEnabled, applyEnabled;
    const char* expected;
  } cases[] = {
      {true, true, true, "txtReleaseScriptName"},
      {false, true, true, "cmdHelp"},
      {false, false, true, "cmdApply"},
      {false, false, false, "cmdCancel"},
  };
  start();
  for (const Case& c : cases) {
    frame->put_ReleaseScriptName(c.nameRow);
    // An empty help file name disables Help, and the dirty flag below decides whether Apply is
    // enabled.
    frame->put_HelpFileName(c.helpEnabled ? "guide.chm" : "");
    frame->put_Dirty(c.applyEnabled);
    // The round before left the focus on a button or the name box, so each one starts again from
    // the tab control.
    tabs->SetFocus();
    user.pressKey(*form, Tab, Shift);
    ASSERT_NE(form->ActiveControl(), nullptr);
    EXPECT_EQ(form->ActiveControl()->Name(), c.expected);
  }
  // Forwards, the focus stays where it entered.
  frame->put_ReleaseScriptName(false);
  form->add<forms::TextBox>("txtBefore").SetFocus();
  // Shift is not down, so the focus handler returns early and does not redirect to the last
  // element.
  user.pressKey(*form, Tab);
  EXPECT_EQ(form->ActiveControl()->Name(), "cmdOK");
  frame->put_Dirty(false);
}

TEST_F(LayoutTest, CtrlTabAndCtrlShiftTabSwitchTabsRoundTheEnds) {
  // Four tabs are numbered 0 to 3, so going forward from 3 must give 0 and going back from 0 must
  // give 3.
  tabs->setTabs(4);
  start();
  auto& box = form->add<forms::TextBox>("txtSetting", tabs);
  box.SetFocus();
  tabs->setTab(3);
  user.pressKey(*form, Tab, Ctrl);
  EXPECT_EQ(tabs->Tab(), 0);
  user.pressKey(*form, Tab, Ctrl);
  EXPECT_EQ(tabs->Tab(), 1);
  tabs->setTab(0);
  user.pressKey(*form, Tab, Ctrl | Shift);
  EXPECT_EQ(tabs->Tab(), 3);
  user.pressKey(*form, Tab, Ctrl | Shift);
  EXPECT_EQ(tabs->Tab(), 2);
  // Other keys leave the tab alone.
  user.pressKey(*form, 'A', Ctrl);
  EXPECT_EQ(tabs->Tab(), 2);
}

TEST_F(LayoutTest, HelpByTheNamesEndingInAnyLetterCase) {
  // Only HTML help receives the context id 77 set below; the other kind is asked for with 0.
  struct Case {
    const char* file;
    sys::HelpRequest::Kind kind;
    int32_t context;
  } cases[] = {
      {"guide.chm", sys::HelpRequest::HtmlHelp, 77},
      {"GUIDE.CHM", sys::HelpRequest::HtmlHelp, 77},
      {"Guide.Chm", sys::HelpRequest::HtmlHelp, 77},
      {"guide.hlp", sys::HelpRequest::WinHelp, 0},
      {"guide.txt", sys::HelpRequest::WinHelp, 0},
  };
  start();
  frame->put_HTMLHelpContextID(77);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    frame->put_HelpFileName(c.file);
    ASSERT_TRUE(button("cmdHelp").Enabled());
    size_t before = help.requests().size();
    user.click(button("cmdHelp"));
    user.pressKey(*form, F1);
    auto requests = help.requests();
    // One request comes from the button and one from F1, and both must be the same.
    ASSERT_EQ(requests.size(), before + 2);
    for (size_t i = before; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i].kind, c.kind);
      EXPECT_EQ(requests[i].file, c.file);
      EXPECT_EQ(requests[i].contextId, c.context);
    }
  }
  size_t shown = help.requests().size();
  // Shift+F1 does nothing; F1 while Tab is held does not open help.
  user.pressKey(*form, F1, Shift);
  {
    // With Tab reported as held, the key handler takes its tab-switching branch, where F1 is
    // ignored.
    forms::HeldKeys tab(Tab, 0);
    user.pressKey(*form, F1);
  }
  EXPECT_EQ(help.requests().size(), shown);
  frame->put_HelpFileName("");
  EXPECT_FALSE(button("cmdHelp").Enabled());
}

}  // namespace
}  // namespace qorcntnr::testing

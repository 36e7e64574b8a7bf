// Forms: life (load, show, activate, query unload, unload), modal display under a
// script, focus and tab order, keys and key preview, pop-up menus.
#include "Platform/Forms/Form.h"

#include <gtest/gtest.h>

#include <thread>

#include "Platform/Forms/AccessKeys.h"
#include "Platform/Runtime/tests/ProcessLocale.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Frame.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Menu.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

class FormTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Form* f : loadedForms()) Unload(*f);
  }
  ScriptedUser user;
  std::vector<std::string> log;
};

// A small form with two text boxes, a label and OK/Cancel buttons, logging its events.
struct LoggedForm {
  explicit LoggedForm(std::vector<std::string>& log) : f(rt::make<Form>()), log(log) {
    f->setCaption("Test");
    a = &f->add<TextBox>("txtA");
    lbl = &f->add<Label>("lblInfo");
    b = &f->add<TextBox>("txtB");
    ok = &f->add<CommandButton>("cmdOK");
    ok->setDefault(true);
    cancel = &f->add<CommandButton>("cmdCancel");
    cancel->setCancel(true);
    f->Load = [this] { this->log.push_back("Load"); };
    f->Activate = [this] { this->log.push_back("Activate"); };
    f->QueryUnload = [this](int16_t&, int16_t mode) { this->log.push_back("QueryUnload " + std::to_string(mode)); };
    f->Unload = [this](int16_t&) { this->log.push_back("Unload"); };
    for (Control* c : std::vector<Control*>{a, b, ok, cancel}) {
      c->GotFocus = [this, c] { this->log.push_back("GotFocus " + c->Name()); };
      c->LostFocus = [this, c] { this->log.push_back("LostFocus " + c->Name()); };
    }
    ok->Click = [this] {
      this->log.push_back("OK");
      f->Hide();
    };
    cancel->Click = [this] {
      this->log.push_back("Cancel");
      f->Hide();
    };
  }
  ~LoggedForm() {
    // The handlers point into this object: none may run after it.
    f->QueryUnload = nullptr;
    f->Unload = nullptr;
    for (Control* c : std::vector<Control*>{a, b, ok, cancel}) c->LostFocus = c->GotFocus = nullptr;
    Unload(*f);
  }
  rt::Ref<Form> f;
  std::vector<std::string>& log;
  TextBox *a, *b;
  Label* lbl;
  CommandButton *ok, *cancel;
};

// The forms of a thread that ends while they are loaded are released with its state,
// cleanly (under the sanitizers a use of the freed lists would fail the test).
TEST(FormThreadTest, FormsStillLoadedWhenTheirThreadEndsAreReleased) {
  std::thread([] {
    auto form = rt::make<Form>();
    form->add<TextBox>("txtName");
    form->Show();
  }).join();
}

// Height is the outer height; the client area lies below the frame's top, the caption
// bar and, once a top-level menu shows, the menu bar (at 15 twips a pixel: borders of
// 3 or 4 pixels, a 19-pixel caption, a 20-pixel menu bar).
TEST_F(FormTest, AFormsMenuBarLiesOutsideItsClientArea) {
  auto f = rt::make<Form>();
  f->setBorderStyle(borderStyle::FixedDialog);
  f->Move(0, 0, 4800, 3600);
  EXPECT_EQ(f->ScaleHeight(), 3600 - (6 + 19) * 15);
  auto& popup = f->add<Menu>("mnuContext");  // a pop-up menu: no bar
  popup.setVisible(false);
  f->add<Menu>("mnuItem", &popup);
  EXPECT_EQ(f->ScaleHeight(), 3600 - (6 + 19) * 15);
  auto& file = f->add<Menu>("mnuFile");
  EXPECT_EQ(f->ScaleHeight(), 3600 - (6 + 19 + 20) * 15);
  EXPECT_EQ(f->ScaleWidth(), 4800 - 6 * 15);
  f->setClientSize(3000, 2000);
  EXPECT_EQ(f->Height(), 2000 + (6 + 19 + 20) * 15);
  EXPECT_EQ(f->ScaleHeight(), 2000);
  file.setVisible(false);  // the bar goes: the client area grows into its place
  EXPECT_EQ(f->ScaleHeight(), 2000 + 20 * 15);
}

TEST_F(FormTest, ModalShowRunsTheScriptInsideAndReturnsWhenHidden) {
  LoggedForm lf(log);
  user.typeInto("txtB", "hi").clickOn("cmdOK");
  lf.f->Show(vbModal);
  EXPECT_EQ(lf.b->Text(), "hi");
  EXPECT_FALSE(lf.f->Visible());
  EXPECT_TRUE(lf.f->loaded());
  EXPECT_EQ(log, (std::vector<std::string>{"Load", "Activate", "GotFocus txtA", "LostFocus txtA", "GotFocus txtB",
                                           "LostFocus txtB", "GotFocus cmdOK", "OK"}));
  EXPECT_EQ(modalForm(), nullptr);
  user.expectDone();
}

TEST_F(FormTest, AModalWindowWithoutScriptFailsInsteadOfHanging) {
  LoggedForm lf(log);
  user.typeInto("txtA", "x");  // leaves the window open, then the script is out
  EXPECT_THROW(lf.f->Show(vbModal), ScriptError);
  EXPECT_FALSE(lf.f->Visible());
  EXPECT_EQ(modalForm(), nullptr);

  user.answerMessageBox(1);  // a step of the wrong kind fails the same way
  EXPECT_THROW(lf.f->Show(vbModal), ScriptError);
}

TEST_F(FormTest, EnterAndEscClickTheDefaultAndCancelButtons) {
  LoggedForm lf(log);
  user.pressKeyInModal(key::Return);
  lf.f->Show(vbModal);
  user.pressKeyInModal(key::Escape);
  lf.f->Show(vbModal);
  EXPECT_EQ(std::count(log.begin(), log.end(), "OK"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Cancel"), 1);
}

TEST_F(FormTest, QueryUnloadGetsTheReasonAndMayCancel) {
  LoggedForm lf(log);
  bool refuse = true;
  lf.f->QueryUnload = [&](int16_t& cancel, int16_t mode) {
    log.push_back("QueryUnload " + std::to_string(mode));
    if (refuse) cancel = 1;
  };
  lf.f->Show();
  user.closeWindow(*lf.f);
  EXPECT_TRUE(lf.f->isShown());
  refuse = false;
  EXPECT_TRUE(Unload(*lf.f));
  EXPECT_FALSE(lf.f->loaded());
  EXPECT_EQ(log, (std::vector<std::string>{"Load", "Activate", "GotFocus txtA", "QueryUnload 0", "QueryUnload 1",
                                           "Unload"}));
  log.clear();
  lf.f->Show();  // loads again
  EXPECT_EQ(log, (std::vector<std::string>{"Load", "Activate", "GotFocus txtA"}));
}

TEST_F(FormTest, ConnectedHandlersRunAfterTheFormsOwn) {
  LoggedForm lf(log);
  int32_t id = lf.f->QueryUnload.connect([&](int16_t& cancel, int16_t) {
    log.push_back("watcher");
    cancel = 1;
  });
  lf.f->Show();
  EXPECT_FALSE(Unload(*lf.f));
  lf.f->QueryUnload.disconnect(id);
  EXPECT_TRUE(Unload(*lf.f));
  EXPECT_EQ(log, (std::vector<std::string>{"Load", "Activate", "GotFocus txtA", "QueryUnload 1", "watcher",
                                           "QueryUnload 1", "Unload"}));
}

TEST_F(FormTest, TabOrderSkipsWhatCannotTakeTheFocusAndWraps) {
  LoggedForm lf(log);
  lf.f->Show();
  lf.b->setTabIndex(0);  // txtB first now; the others move up
  EXPECT_EQ(lf.a->TabIndex(), 1);
  lf.ok->setEnabled(false);
  lf.cancel->setVisible(false);
  std::vector<Control*> stops = lf.f->tabStops();
  EXPECT_EQ(stops, (std::vector<Control*>{lf.b, lf.a}));
  lf.a->SetFocus();
  user.pressKey(*lf.f, key::Tab);
  EXPECT_TRUE(lf.b->hasFocus());
  user.pressKey(*lf.f, key::Tab, shift::Shift);
  EXPECT_TRUE(lf.a->hasFocus());
  // Focus on what cannot take it is an invalid call.
  try {
    lf.ok->SetFocus();
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::InvalidCall);
  }
}

TEST_F(FormTest, AccessKeysFromCaptionsAndTheirEdgeCases) {
  // The key a caption marks: "&&" is a plain "&"; a letter is given upper case.
  const std::pair<const char*, int16_t> marks[] = {
      {"&Name", 'N'}, {"Save &password", 'P'}, {"A && B", 0}, {"A && &B", 'B'}, {"&1 page", '1'}, {"End &", 0}, {"", 0},
  };
  for (auto [caption, expected] : marks) EXPECT_EQ(accessKeyOf(caption), expected) << caption;
  // Two controls sharing a letter take turns, in tab order after the focus.
  auto f = rt::make<Form>();
  auto& first = f->add<CheckBox>("chkFirst");
  first.setCaption("&Copy");
  auto& other = f->add<TextBox>("txtOther");
  auto& second = f->add<CheckBox>("chkSecond");
  second.setCaption("&Compress");
  f->Show();
  other.SetFocus();
  user.pressKey(*f, 'C', shift::Alt);
  EXPECT_TRUE(second.hasFocus());
  user.pressKey(*f, 'C', shift::Alt);
  EXPECT_TRUE(first.hasFocus());
  EXPECT_TRUE(f->hasAccessKey('C'));
  EXPECT_FALSE(f->hasAccessKey('X'));
  // Ctrl+Alt with the letter is no access key.
  user.pressKey(*f, 'C', shift::Alt | shift::Ctrl);
  EXPECT_TRUE(first.hasFocus());
  EXPECT_EQ(first.Value(), checkValue::Checked);
  EXPECT_EQ(second.Value(), checkValue::Checked);
  // A tab's caption marks a key that brings the tab to the front; a disabled tab's does not.
  auto& tabs = f->add<TabbedDialog>("tabSetup");
  tabs.setTabs(3);
  tabs.setTabCaption(1, "&Output");
  tabs.setTabCaption(2, "&Links");
  tabs.setTabEnabled(2, false);
  int clicks = 0;
  tabs.TabClick = [&](int16_t) { ++clicks; };
  user.pressKey(*f, 'O', shift::Alt);
  EXPECT_EQ(tabs.Tab(), 1);
  user.pressKey(*f, 'L', shift::Alt);
  EXPECT_EQ(tabs.Tab(), 1);
  EXPECT_EQ(clicks, 1);
}

// The window layer runs the process under the person's locale; under a Turkish one
// the C library's upper case of 'i' is no 'I', yet "&images" still answers Alt+I.
TEST_F(FormTest, AnAccessKeyOnTheLetterIWorksUnderATurkishLocale) {
  rt::test::ProcessLocale locale("tr_TR.UTF-8");
  ASSERT_TRUE(locale.active());
  EXPECT_EQ(accessKeyOf("# of &images"), 'I');
  EXPECT_EQ(accessKeyOf("&\xC4\xB1"), 0);  // a dotless i is no key of the keyboard's letters
  auto f = rt::make<Form>();
  auto& other = f->add<TextBox>("txtOther");
  auto& images = f->add<CheckBox>("chkImages");
  images.setCaption("# of &images");
  f->Show();
  other.SetFocus();
  user.pressKey(*f, 'I', shift::Alt);
  EXPECT_TRUE(images.hasFocus());
}

// A person's click reaches the control as a real mouse gives it: MouseDown while the
// focus is still where it was, then the focus moves, then MouseUp and the click. A
// MouseDown handler that makes the control unable to take the focus keeps it away;
// other buttons and a release leave the focus alone.
TEST_F(FormTest, AClickRaisesMouseDownBeforeTheFocusMovesThenMouseUpAndClick) {
  LoggedForm lf(log);
  lf.f->Show();
  lf.a->SetFocus();
  for (Control* c : std::vector<Control*>{lf.b, lf.cancel}) {
    c->MouseDown = [this, c](int16_t b, int16_t shift, float, float) {
      log.push_back("MouseDown " + c->Name() + " " + std::to_string(b) + "/" + std::to_string(shift));
    };
    c->MouseUp = [this, c](int16_t b, int16_t, float, float) { log.push_back("MouseUp " + c->Name() + " " + std::to_string(b)); };
  }
  lf.cancel->Click = [this] { log.push_back("Click cmdCancel"); };
  log.clear();
  user.click(*lf.cancel);
  EXPECT_EQ(log, (std::vector<std::string>{"MouseDown cmdCancel 1/0", "LostFocus txtA", "GotFocus cmdCancel",
                                           "MouseUp cmdCancel 1", "Click cmdCancel"}));
  log.clear();
  lf.b->userMouseDown(button::Right, shift::Shift);
  lf.b->userMouseUp(button::Right);
  EXPECT_EQ(log, (std::vector<std::string>{"MouseDown txtB 2/1", "MouseUp txtB 2"}));
  EXPECT_TRUE(lf.cancel->hasFocus());
  log.clear();
  lf.b->MouseDown = [&](int16_t, int16_t, float, float) {
    log.push_back("MouseDown txtB, disabling it");
    lf.b->setEnabled(false);
  };
  lf.b->userMouseDown(button::Left);
  EXPECT_EQ(log, (std::vector<std::string>{"MouseDown txtB, disabling it"}));
  EXPECT_TRUE(lf.cancel->hasFocus());
}

TEST_F(FormTest, HidingTheFocusedControlMovesTheFocusOn) {
  LoggedForm lf(log);
  lf.f->Show();
  lf.a->SetFocus();
  lf.a->setVisible(false);
  EXPECT_TRUE(lf.b->hasFocus());
  EXPECT_FALSE(lf.a->Visible());
}

TEST_F(FormTest, VisibleIsTheControlsOwnFlag) {
  auto f = rt::make<Form>();
  Frame& fra = f->add<Frame>("fra");
  TextBox& t = f->add<TextBox>("txt", &fra);
  EXPECT_TRUE(t.Visible());
  EXPECT_FALSE(t.isShown());  // the form is not shown
  f->Show();
  EXPECT_TRUE(t.isShown());
  fra.setVisible(false);
  EXPECT_TRUE(t.Visible());
  EXPECT_FALSE(t.isShown());
  EXPECT_FALSE(t.canReceiveFocus());
}

TEST_F(FormTest, KeyPreviewLetsTheFormSeeAndChangeKeysFirst) {
  LoggedForm lf(log);
  lf.f->setKeyPreview(true);
  lf.f->KeyPress = [](int16_t& ch) {
    if (ch == 'x') ch = 0;                  // dropped
    if (ch >= 'a' && ch <= 'z') ch -= 32;  // upper-cased
  };
  int16_t seenKey = 0, seenShift = -1;
  lf.a->KeyDown = [&](int16_t& keyCode, int16_t shiftState) {
    seenKey = keyCode;
    seenShift = shiftState;
    EXPECT_TRUE(keyboard().isDown(keyCode));
  };
  lf.f->Show();
  user.type(*lf.a, "abxc");
  EXPECT_EQ(lf.a->Text(), "ABC");
  EXPECT_EQ(seenKey, 'C');
  EXPECT_EQ(seenShift, 0);
  EXPECT_FALSE(keyboard().isDown('C'));
}

TEST_F(FormTest, TabAndShiftAreHeldWhileTheFocusMovesBackwards) {
  LoggedForm lf(log);
  lf.f->Show();
  bool tabHeld = false, shiftHeld = false;
  lf.a->GotFocus = [&] {
    tabHeld = keyboard().isDown(key::Tab);
    shiftHeld = keyboard().isDown(key::Shift);
  };
  lf.b->SetFocus();
  user.pressKey(*lf.f, key::Tab, shift::Shift);
  EXPECT_TRUE(tabHeld);
  EXPECT_TRUE(shiftHeld);
  EXPECT_FALSE(keyboard().isDown(key::Tab));
}

TEST_F(FormTest, PopupMenuRunsTheChosenItemsHandlerInsideTheCall) {
  auto f = rt::make<Form>();
  Menu& top = f->add<Menu>("mnuSource");
  Menu& index = f->add<Menu>("mnuIndex", &top);
  index.setCaption("&Index Field");
  Menu& hidden = f->add<Menu>("mnuHidden", &top);
  hidden.setCaption("Hidden");
  hidden.setVisible(false);
  Menu& text = f->add<Menu>("mnuText", &top);
  text.setCaption("&Text Constant");
  std::string chosen;
  index.Click = [&] { chosen = "index"; };
  text.Click = [&] { chosen = "text"; };
  f->Show();

  user.choosePopupItem("Text Constant").dismissPopupMenu();
  f->PopupMenu(top);
  EXPECT_EQ(chosen, "text");
  chosen.clear();
  f->PopupMenu(top);
  EXPECT_EQ(chosen, "");
  auto asked = user.requests(ScriptedUser::Request::PopupMenu);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].items, (std::vector<std::string>{"Index Field", "Text Constant"}));

  user.choosePopupItem("Hidden");
  EXPECT_THROW(f->PopupMenu(top), ScriptError);
}

TEST_F(FormTest, ControlsAnswerByNameAndAMissingPropertyRaises438) {
  LoggedForm lf(log);
  rt::setProperty(lf.a, "Text", rt::Variant("by name"));
  EXPECT_EQ(lf.a->Text(), "by name");
  EXPECT_EQ(rt::CStr(rt::getProperty(lf.f.get(), "txtA")), "by name");  // the default property
  rt::Ref<rt::Object> controls = rt::getProperty(lf.f.get(), "Controls").asObject();
  EXPECT_EQ(rt::CLng(rt::getProperty(controls.get(), "Count")), 5);
  EXPECT_EQ(rt::CStr(rt::getProperty(rt::callMethod(controls.get(), "Item", {rt::Variant(int32_t{1})}).asObject().get(),
                                     "Name")),
            "lblInfo");
  try {
    rt::setProperty(lf.lbl, "Text", rt::Variant("x"));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::NoSuchMember);
  }
}

}  // namespace
}  // namespace forms

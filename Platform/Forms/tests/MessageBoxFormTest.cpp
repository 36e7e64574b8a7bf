// The forms' own message box and input box, with the scripted user acting inside
// them as a person would (the scripted user's own answers are not installed here).
#include "Platform/Forms/MessageBoxForm.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/tests/ProcessLocale.h"

namespace forms {
namespace {

class MessageBoxFormTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = &sys::dialogs(); sys::setDialogs(&dialogs); }
  void TearDown() override { sys::setDialogs(previous); }

  ScriptedUser user;  // drives the modal forms
  FormDialogs dialogs;
  sys::DialogService* previous = nullptr;
};

TEST_F(MessageBoxFormTest, TheButtonsOfTheStyleAnswer) {
  std::vector<std::string> captions;
  user.inModal([&](Form& f) {
    auto* buttons = f.findArray("cmdButton");
    for (int16_t i : buttons->indexes()) captions.push_back(static_cast<CommandButton&>(buttons->Item(i)).Caption());
    EXPECT_EQ(f.control<Label>("lblPrompt").Caption(), "Save?");
    EXPECT_EQ(f.Caption(), "Title");
  });
  user.clickOn("cmdButton(1)");
  EXPECT_EQ(sys::dialogs().messageBox("Save?", sys::mb::YesNoCancel, "Title"), sys::mb::No);
  EXPECT_EQ(captions, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));

  user.pressKeyInModal(key::Return);  // the second button is the default
  EXPECT_EQ(dialogs.messageBox("?", sys::mb::OKCancel | 256, ""), sys::mb::Cancel);
  user.closeModal();
  EXPECT_EQ(dialogs.messageBox("?", sys::mb::YesNoCancel, ""), sys::mb::Cancel);
  user.pressKeyInModal(key::Escape);
  EXPECT_EQ(dialogs.messageBox("Note", sys::mb::OKOnly, ""), sys::mb::OK);
  EXPECT_TRUE(loadedForms().empty());
}

TEST_F(MessageBoxFormTest, ACarriageReturnAloneEndsALineAsCarriageReturnLineFeedDoes) {
  std::string shown;
  user.inModal([&](Form& f) { shown = f.control<Label>("lblPrompt").Caption(); }).closeModal();
  dialogs.messageBox("Hub missing.\r(#6)\r\nNext", sys::mb::OKOnly, "");
  EXPECT_EQ(shown, "Hub missing.\n(#6)\nNext");
}

TEST_F(MessageBoxFormTest, AYesNoBoxCannotBeClosedWithoutAnAnswer) {
  user.closeModal().pressKeyInModal(key::Escape).clickOn("cmdButton(0)");
  EXPECT_EQ(dialogs.messageBox("?", sys::mb::YesNo, ""), sys::mb::Yes);
  EXPECT_EQ(user.requests().size(), 1u);
}

// A button's underlined letter answers without Alt, in either case; other letters
// and the letters of buttons the style lacks do nothing.
TEST_F(MessageBoxFormTest, AButtonsLetterAloneChoosesIt) {
  struct Case {
    int32_t style;
    int16_t key;
    int16_t shift;
    int32_t answer;
  };
  const Case cases[] = {
      {sys::mb::YesNo, 'N', 0, sys::mb::No},
      {sys::mb::YesNoCancel, 'Y', shift::Shift, sys::mb::Yes},
      {sys::mb::AbortRetryIgnore, 'I', 0, sys::mb::Ignore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    user.pressKeyInModal('Q').pressKeyInModal(c.key, c.shift);
    EXPECT_EQ(dialogs.messageBox("?", c.style, ""), c.answer);
  }
  // "R" names no button of a Yes/No box: the box stays until a button is chosen.
  user.pressKeyInModal('R').clickOn("cmdButton(0)");
  EXPECT_EQ(dialogs.messageBox("?", sys::mb::YesNo, ""), sys::mb::Yes);
}

// Under a Turkish locale the C library's upper case of 'i' is no 'I': the I of
// Ignore answers all the same.
TEST_F(MessageBoxFormTest, TheIOfIgnoreAnswersUnderATurkishLocale) {
  rt::test::ProcessLocale locale("tr_TR.UTF-8");
  ASSERT_TRUE(locale.active());
  user.pressKeyInModal('I');
  EXPECT_EQ(dialogs.messageBox("?", sys::mb::AbortRetryIgnore, ""), sys::mb::Ignore);
}

TEST_F(MessageBoxFormTest, TheInputBoxGivesTheTextOnOKAndNothingOnCancel) {
  user.inModal([&](Form& f) {
    auto& t = f.control<TextBox>("txtInput");
    EXPECT_EQ(t.SelText(), "draft");  // the default text comes selected
    user.type(t, "final");
  });
  user.clickOn("cmdOK");
  EXPECT_EQ(dialogs.inputBox("Name?", "T", "draft"), "final");
  user.clickOn("cmdCancel");
  EXPECT_EQ(dialogs.inputBox("Name?", "T", "draft"), std::nullopt);
}

}  // namespace
}  // namespace forms

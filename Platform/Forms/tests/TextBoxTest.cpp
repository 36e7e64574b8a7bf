// Text boxes: Change on code assignment as on typing, the selection, MaxLength and Locked.
#include "Platform/Forms/TextBox.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/ScriptedUser.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace forms {
namespace {

class TextBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text.Change = [this] { changes.push_back(text.Text()); };
    form->Show();
  }
  void TearDown() override { Unload(*form); }

  ScriptedUser user;
  rt::Ref<Form> form = rt::make<Form>();
  TextBox& text = form->add<TextBox>("txt");
  std::vector<std::string> changes;
};

TEST_F(TextBoxTest, CodeAssignmentRaisesChangeAsTypingDoes) {
  text.setText("abc");
  text.setText("abc");  // no change, no event
  rt::setProperty(&text, "Text", rt::Variant("by name"));
  text.setSelStart(7);  // typing goes in at the caret, which a new text puts at the start
  user.type(text, "é!");
  EXPECT_EQ(changes, (std::vector<std::string>{"abc", "by name", "by nameé", "by nameé!"}));
  EXPECT_EQ(text.SelStart(), 9);  // counted in characters
}

TEST_F(TextBoxTest, TypingReplacesTheSelectionAndKeysEdit) {
  text.setText("Hello World");
  text.setSelStart(6);
  text.setSelLength(5);
  EXPECT_EQ(text.SelText(), "World");
  user.type(text, "You");
  EXPECT_EQ(text.Text(), "Hello You");
  user.pressKey(text, key::Back);
  user.pressKey(text, key::Home);
  user.pressKey(text, key::Delete);
  EXPECT_EQ(text.Text(), "ello Yo");
  user.pressKey(text, key::End, shift::None);
  user.pressKey(text, key::Left, shift::Shift);
  EXPECT_EQ(text.SelText(), "o");
}

TEST_F(TextBoxTest, MaxLengthStopsTypingAndLockedStopsEditing) {
  text.setMaxLength(3);
  user.type(text, "abcd");
  EXPECT_EQ(text.Text(), "abc");
  text.setLocked(true);
  int16_t pressed = 0;
  text.KeyPress = [&](int16_t& ch) { pressed = ch; };
  user.type(text, "x");
  EXPECT_EQ(text.Text(), "abc");
  EXPECT_EQ(pressed, 'x');  // a locked box still gets its keys
  text.setText("code may");
  EXPECT_EQ(text.Text(), "code may");
}

TEST_F(TextBoxTest, SelectionLimits) {
  text.setText("abc");
  text.setSelStart(10);
  EXPECT_EQ(text.SelStart(), 3);
  text.setSelStart(1);
  text.setSelLength(10);
  EXPECT_EQ(text.SelLength(), 2);
  EXPECT_THROW(text.setSelStart(-1), rt::Error);
  EXPECT_THROW(text.setSelLength(-1), rt::Error);
}

TEST_F(TextBoxTest, APasswordBoxShowsOnlyItsCharacter) {
  text.setPasswordChar("*");
  user.type(text, "pw1");
  EXPECT_EQ(text.displayText(), "***");
  EXPECT_EQ(text.Text(), "pw1");
}

TEST_F(TextBoxTest, ASecretBoxShowsTheFixedMaskWhateverItsLength) {
  text.setSecret(true);
  EXPECT_EQ(text.displayText(), "");
  user.type(text, "a");
  EXPECT_EQ(text.displayText(), "********");
  user.type(text, "nother long secret");
  EXPECT_EQ(text.displayText(), "********");
  EXPECT_EQ(text.Text(), "another long secret");
}

}  // namespace
}  // namespace forms

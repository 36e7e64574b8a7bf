// Text boxes: Change on code assignment as on typing, the selection, MaxLength and
// Locked, the edit keys (clipboard, undo, select all).
#include "Platform/Forms/TextBox.h"

#include <gtest/gtest.h>

#include "Platform/Forms/Clipboard.h"
#include "Platform/Forms/ComboBox.h"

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

// ---- The edit keys ----

class EditKeysTest : public TextBoxTest {
 protected:
  void SetUp() override {
    TextBoxTest::SetUp();
    previous = setClipboard(&board);
  }
  void TearDown() override {
    setClipboard(previous);
    TextBoxTest::TearDown();
  }
  // Puts "text" in the box with [start, start + length) selected, without events.
  void select(const std::string& content, int32_t start, int32_t length) {
    text.setText(content);
    text.setSelStart(start);
    text.setSelLength(length);
    changes.clear();
  }

  MemoryClipboard board;
  Clipboard* previous = nullptr;
};

struct EditKey {
  const char* name;
  int16_t keyCode;
  int16_t shiftState;
};
constexpr EditKey kPasteKeys[] = {{"Ctrl+V", 'V', shift::Ctrl}, {"Shift+Insert", 45, shift::Shift}};
constexpr EditKey kCopyKeys[] = {{"Ctrl+C", 'C', shift::Ctrl}, {"Ctrl+Insert", 45, shift::Ctrl}};
constexpr EditKey kCutKeys[] = {{"Ctrl+X", 'X', shift::Ctrl}, {"Shift+Delete", 46, shift::Shift}};

TEST_F(EditKeysTest, PasteReplacesTheSelectionAndRaisesChangeOnce) {
  for (const EditKey& k : kPasteKeys) {
    SCOPED_TRACE(k.name);
    select("C:/hub/old/in", 7, 3);  // "old"
    board.setText("new");
    user.pressKey(text, k.keyCode, k.shiftState);
    EXPECT_EQ(text.Text(), "C:/hub/new/in");
    EXPECT_EQ(text.SelStart(), 10);  // the caret after what was pasted
    EXPECT_EQ(text.SelLength(), 0);
    EXPECT_EQ(changes, (std::vector<std::string>{"C:/hub/new/in"}));
    EXPECT_EQ(board.text(), "new");  // pasting leaves the clipboard as it was
  }
}

TEST_F(EditKeysTest, PasteKeepsToTheBoxsRules) {
  struct Case {
    const char* name;
    std::string clipboard;
    int32_t maxLength;
    bool multiLine;
    bool locked;
    std::string expected;
  } cases[] = {
      {"a single-line box takes the first line", "DSN=x\r\nPWD=y", 0, false, false, "[DSN=x]"},
      {"a lone line feed ends it too", "one\ntwo", 0, false, false, "[one]"},
      {"a multi-line box keeps the lines", "one\r\ntwo", 0, true, false, "[one\r\ntwo]"},
      {"MaxLength cuts what is pasted, in characters", "été-long", 6, false, false, "[été-]"},
      {"a full box takes nothing", "abc", 2, false, false, "[]"},
      {"a locked box takes nothing", "abc", 0, false, true, "[]"},
      {"an empty clipboard changes nothing", "", 0, false, false, "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.setLocked(false);
    text.setMaxLength(0);
    text.setMultiLine(c.multiLine);
    select("[]", 1, 0);
    text.setMaxLength(c.maxLength);
    text.setLocked(c.locked);
    board.setText(c.clipboard);
    user.pressKey(text, 'V', shift::Ctrl);
    EXPECT_EQ(text.Text(), c.expected);
    EXPECT_EQ(changes.size(), c.expected == "[]" ? 0u : 1u);
  }
}

TEST_F(EditKeysTest, CopyAndCutPutTheSelectionOnTheClipboard) {
  for (const EditKey& k : kCopyKeys) {
    SCOPED_TRACE(k.name);
    select("Hello World", 6, 5);
    board.setText("before");
    user.pressKey(text, k.keyCode, k.shiftState);
    EXPECT_EQ(board.text(), "World");
    EXPECT_EQ(text.Text(), "Hello World");
    EXPECT_TRUE(changes.empty());
  }
  for (const EditKey& k : kCutKeys) {
    SCOPED_TRACE(k.name);
    select("Hello World", 5, 6);
    user.pressKey(text, k.keyCode, k.shiftState);
    EXPECT_EQ(board.text(), " World");
    EXPECT_EQ(text.Text(), "Hello");
    EXPECT_EQ(changes, (std::vector<std::string>{"Hello"}));
    // Nothing selected: nothing is cut, the clipboard keeps what it held.
    user.pressKey(text, k.keyCode, k.shiftState);
    EXPECT_EQ(board.text(), " World");
    EXPECT_EQ(text.Text(), "Hello");
  }
  // A locked box gives its text to be copied but keeps it.
  text.setLocked(true);
  select("read only", 0, 4);
  user.pressKey(text, 'X', shift::Ctrl);
  EXPECT_EQ(board.text(), "read");
  EXPECT_EQ(text.Text(), "read only");
}

TEST_F(EditKeysTest, AMaskedBoxCopiesAndCutsNothingOut) {
  for (bool secret : {false, true}) {
    SCOPED_TRACE(secret ? "Secret" : "PasswordChar");
    text.setSecret(secret);
    text.setPasswordChar(secret ? "" : "*");
    for (const EditKey& k : {kCopyKeys[0], kCopyKeys[1], kCutKeys[0], kCutKeys[1]}) {
      SCOPED_TRACE(k.name);
      select("pw-123", 0, 6);
      board.setText("clip");
      user.pressKey(text, k.keyCode, k.shiftState);
      EXPECT_EQ(board.text(), "clip");
      EXPECT_EQ(text.Text(), "pw-123");
      EXPECT_TRUE(changes.empty());
    }
    // Pasting into it works as into any box.
    select("pw-123", 0, 6);
    user.pressKey(text, 'V', shift::Ctrl);
    EXPECT_EQ(text.Text(), "clip");
  }
}

TEST_F(EditKeysTest, UndoTakesBackTheLastEditAndThenItself) {
  select("name", 4, 0);
  user.type(text, "-x1");  // one run of typing is one edit
  EXPECT_EQ(text.Text(), "name-x1");
  changes.clear();
  user.pressKey(text, 'Z', shift::Ctrl);
  EXPECT_EQ(text.Text(), "name");
  EXPECT_EQ(text.SelStart(), 4);
  EXPECT_EQ(changes, (std::vector<std::string>{"name"}));
  user.pressKey(text, 'Z', shift::Ctrl);  // undoing the undo
  EXPECT_EQ(text.Text(), "name-x1");
  // A paste over a selection comes back with its selection.
  text.setSelStart(0);
  text.setSelLength(4);
  board.setText("file");
  user.pressKey(text, 45, shift::Shift);
  EXPECT_EQ(text.Text(), "file-x1");
  user.pressKey(text, 'Z', shift::Ctrl);
  EXPECT_EQ(text.Text(), "name-x1");
  EXPECT_EQ(text.SelText(), "name");
  // Typing after the caret moved is an edit of its own; only the last comes back.
  user.pressKey(text, key::End);
  user.type(text, "a");
  user.pressKey(text, key::Home);
  user.type(text, "b");
  user.pressKey(text, 'Z', shift::Ctrl);
  EXPECT_EQ(text.Text(), "name-x1a");
  // Text set by code leaves nothing to undo.
  text.setText("by code");
  changes.clear();
  user.pressKey(text, 'Z', shift::Ctrl);
  EXPECT_EQ(text.Text(), "by code");
  EXPECT_TRUE(changes.empty());
}

TEST_F(EditKeysTest, CtrlASelectsAllAndKeyHandlersTakeEditKeysFirst) {
  select("all of it", 3, 0);
  user.pressKey(text, 'A', shift::Ctrl);
  EXPECT_EQ(text.SelStart(), 0);
  EXPECT_EQ(text.SelText(), "all of it");
  EXPECT_TRUE(changes.empty());
  // A KeyPress handler that drops Ctrl+V's character, a KeyDown handler that drops
  // Shift+Insert: nothing is pasted. The handler sees the control character.
  board.setText("pasted");
  std::vector<int16_t> pressed;
  text.KeyPress = [&](int16_t& ch) {
    pressed.push_back(ch);
    ch = 0;
  };
  text.KeyDown = [](int16_t& code, int16_t) {
    if (code == 45) code = 0;
  };
  user.pressKey(text, 'V', shift::Ctrl);
  user.pressKey(text, 45, shift::Shift);
  EXPECT_EQ(text.Text(), "all of it");
  EXPECT_EQ(pressed, (std::vector<int16_t>{22}));
  // A handler may also turn a typed key into Ctrl+V.
  text.KeyPress = [](int16_t& ch) {
    if (ch == 'p') ch = 22;
  };
  user.type(text, "p");
  EXPECT_EQ(text.Text(), "pasted");
}

TEST_F(EditKeysTest, AnEditableComboBoxHasTheEditKeys) {
  auto& combo = form->add<ComboBox>("cbo");
  combo.AddItem("Invoice");
  combo.setListIndex(0);
  combo.setSelStart(0);
  combo.setSelLength(7);
  user.pressKey(combo, 'C', shift::Ctrl);
  EXPECT_EQ(board.text(), "Invoice");
  board.setText("Receipt");
  user.pressKey(combo, 'V', shift::Ctrl);
  EXPECT_EQ(combo.Text(), "Receipt");
  EXPECT_EQ(combo.ListIndex(), -1);  // edited text is no longer the item's
  user.pressKey(combo, 'Z', shift::Ctrl);
  EXPECT_EQ(combo.Text(), "Invoice");
}

}  // namespace
}  // namespace forms

/*
 * Edits a text with a selection, an anchor and a single undo state. Changes made by a person go
 * through personEdit, which records the undo state, while setText and replaceSelection discard it.
 * Both personEdit and replaceSelection splice the text in replace. The editing methods return
 * whether the text changed. Positions count from 0, but rt::mid counts from 1, hence the added 1
 * in its calls.
 */
#include "Platform/Forms/EditText.h"

#include <algorithm>

#include "Platform/Forms/Clipboard.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace forms {

int32_t EditText::length() const { return rt::len(text_); }

bool EditText::setText(std::string text) {
  bool changed = text != text_;
  text_ = std::move(text);
  // The selection and the undo state are reset even when the new text equals the old.
  selStart_ = selLength_ = anchor_ = 0;
  undo_.reset();
  typingRun_ = false;
  return changed;
}

void EditText::setSelStart(int32_t start) {
  if (start < 0) rt::raise(rt::err::InvalidPropertyValue);
  selStart_ = anchor_ = std::min(start, length());
  selLength_ = 0;
  typingRun_ = false;
}

void EditText::setSelLength(int32_t length) {
  if (length < 0) rt::raise(rt::err::InvalidPropertyValue);
  // Cut to what follows the start: with 10 characters and a start of 7, a length of 5 becomes 3.
  selLength_ = std::min(length, this->length() - selStart_);
  anchor_ = selStart_;
  typingRun_ = false;
}

std::string EditText::selText() const { return rt::mid(text_, selStart_ + 1, selLength_); }

bool EditText::replaceSelection(const std::string& text) {
  undo_.reset();
  typingRun_ = false;
  return replace(text);
}

// With "abcdef", start 2 and length 3, inserting "X" joins "ab", "X" and "f" into "abXf" and
// leaves the caret at 3, behind the insertion.
bool EditText::replace(const std::string& text) {
  std::string before = rt::left(text_, selStart_);
  std::string after = rt::mid(text_, selStart_ + selLength_ + 1);
  std::string updated = before + text + after;
  bool changed = updated != text_;
  text_ = std::move(updated);
  selStart_ = anchor_ = selStart_ + rt::len(text);
  selLength_ = 0;
  return changed;
}

bool EditText::personEdit(const std::string& text, bool typing) {
  State before{text_, selStart_, selLength_};
  // Must be read before replace, which clears the selection. Characters typed in a row keep the
  // state from before the first one, so one undo takes back the whole run. Typing over a selection
  // starts a new run.
  bool continuesRun = typing && typingRun_ && selLength_ == 0;
  bool changed = replace(text);
  if (changed && !continuesRun) undo_ = std::move(before);
  typingRun_ = typing && changed;
  return changed;
}

bool EditText::typeChar(const std::string& ch, int32_t maxLength) {
  // The selected characters will be replaced, so they count as free: with a limit of 5, a full
  // text and 2 selected, one more character gives 4 and fits. A limit of 0 means none.
  if (maxLength > 0 && length() - selLength_ + rt::len(ch) > maxLength) return false;
  return personEdit(ch, true);
}

bool EditText::backspace() {
  if (selLength_ == 0) {
    if (selStart_ == 0) return false;
    // Selects the character before the caret so that personEdit deletes it; undo therefore brings
    // it back selected.
    --selStart_;
    selLength_ = 1;
  }
  return personEdit("", false);
}

bool EditText::deleteForward() {
  if (selLength_ == 0) {
    if (selStart_ >= length()) return false;
    selLength_ = 1;
  }
  return personEdit("", false);
}

// ---- The edit keys ----

void EditText::copy(const EditRules& rules) const {
  if (rules.masked || selLength_ == 0) return;
  clipboard().setText(selText());
}

bool EditText::cut(const EditRules& rules) {
  if (rules.masked || selLength_ == 0) return false;
  copy(rules);
  // Locked text is still copied to the clipboard but not removed.
  if (rules.locked) return false;
  return personEdit("", false);
}

bool EditText::paste(const EditRules& rules) {
  if (rules.locked) return false;
  std::string text = clipboard().text();
  // A single-line box takes only the first line. Without a line break the search gives npos and
  // substr keeps the whole text.
  if (!rules.multiLine) text = text.substr(0, text.find_first_of("\r\n"));
  if (rules.maxLength > 0) {
    // With a limit of 10, 8 characters and 3 selected, the room is 5. The text may already exceed
    // the limit, since setText does not check it; max keeps the room from going negative.
    int32_t room = std::max(0, rules.maxLength - (length() - selLength_));
    text = rt::left(text, room);
  }
  // Returning here keeps an empty paste from deleting the selection.
  if (text.empty()) return false;
  return personEdit(text, false);
}

bool EditText::undo(const EditRules& rules) {
  if (rules.locked || !undo_) return false;
  // The current state takes the place of the one restored, so a second undo brings the edit back.
  State redo{text_, selStart_, selLength_};
  State back = std::move(*undo_);
  undo_ = std::move(redo);
  typingRun_ = false;
  bool changed = back.text != text_;
  text_ = std::move(back.text);
  selStart_ = anchor_ = back.selStart;
  selLength_ = back.selLength;
  return changed;
}

void EditText::selectAll() {
  selStart_ = anchor_ = 0;
  selLength_ = length();
  typingRun_ = false;
}

// No value means the key is not an edit key and the caller goes on with it; false means it was
// handled without changing the text. The modifiers must match exactly, so Ctrl+Shift+Insert is
// neither copy nor paste.
std::optional<bool> EditText::editKeyDown(int16_t keyCode, int16_t shiftState, const EditRules& rules) {
  int16_t mods = shiftState & (shift::Shift | shift::Ctrl | shift::Alt);
  if (keyCode == key::Insert && mods == shift::Ctrl) {
    copy(rules);
    return false;
  }
  if (keyCode == key::Insert && mods == shift::Shift) return paste(rules);
  if (keyCode == key::Delete && mods == shift::Shift) return cut(rules);
  return std::nullopt;
}

std::optional<bool> EditText::editKeyPress(int16_t keyAscii, const EditRules& rules) {
  switch (keyAscii) {
    case 1:  // Ctrl+A
      selectAll();
      return false;
    case 3:  // Ctrl+C
      copy(rules);
      return false;
    case 22:  // Ctrl+V
      return paste(rules);
    case 24:  // Ctrl+X
      return cut(rules);
    case 26:  // Ctrl+Z
      return undo(rules);
    default:
      return std::nullopt;
  }
}

// When extending, the anchor stays and the selection spans from it to the target, on either side:
// anchor 5 and target 2 give start 2 and length 3.
void EditText::moveCaret(int32_t to, bool extend) {
  typingRun_ = false;
  to = std::clamp(to, 0, length());
  if (!extend) {
    selStart_ = anchor_ = to;
    selLength_ = 0;
    return;
  }
  selStart_ = std::min(anchor_, to);
  selLength_ = std::abs(to - anchor_);
}

void EditText::home(bool extend) { moveCaret(0, extend); }
void EditText::end(bool extend) { moveCaret(length(), extend); }
void EditText::left(bool extend) {
  // The moving end is the one away from the anchor. With anchor 5 and a selection from 2 to 5 it
  // is 2, so extending left gives 1 to 5; with anchor 2 it is 5, and the selection shrinks to 2 to
  // 4.
  int32_t caret = extend && selStart_ < anchor_ ? selStart_ : selStart_ + (extend ? selLength_ : 0);
  if (!extend && selLength_ > 0) return moveCaret(selStart_, false);
  moveCaret(caret - 1, extend);
}
void EditText::right(bool extend) {
  int32_t caret = extend && selStart_ < anchor_ ? selStart_ : selStart_ + selLength_;
  // Without extending, a selection collapses to its right edge and the caret goes no further;
  // left() does the same at the left edge.
  if (!extend && selLength_ > 0) return moveCaret(selStart_ + selLength_, false);
  moveCaret(caret + 1, extend);
}

}  // namespace forms

// The editable text of a text box or of an editable combo box: the text, the caret
// and the selection, counted in characters (code points), and the edits a person
// makes by typing and with the edit keys of a desktop text box (the clipboard, one
// level of undo, select all). Each edit reports whether the text changed, so that
// its owner raises Change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace forms {

// What the owner of the text allows a person's edits to do.
struct EditRules {
  int32_t maxLength = 0;   // the longest text in characters; 0 for no limit
  bool locked = false;     // the text cannot be edited (but can be selected and copied)
  bool masked = false;     // the text is shown masked: nothing of it is copied or cut out
  bool multiLine = false;  // pasted line breaks are kept (else a paste ends at the first)
};

class EditText {
 public:
  const std::string& text() const { return text_; }
  // Replaces the whole text (code's edit: nothing to undo after it); the caret goes
  // to the start. True when it changed.
  bool setText(std::string text);

  int32_t selStart() const { return selStart_; }
  int32_t selLength() const { return selLength_; }
  // Raises 380 for a negative value; a start beyond the end is the end, a length
  // beyond it is cut.
  void setSelStart(int32_t start);
  void setSelLength(int32_t length);
  std::string selText() const;
  // Replaces the selection (code's edit: nothing to undo after it); the caret goes
  // after the new text.
  bool replaceSelection(const std::string& text);

  // A typed character (UTF-8) replaces the selection, unless the text would then
  // exceed maxLength characters (0: no limit).
  bool typeChar(const std::string& ch, int32_t maxLength);
  bool backspace();
  bool deleteForward();
  // Caret keys; with `extend` the selection grows instead.
  void home(bool extend);
  void end(bool extend);
  void left(bool extend);
  void right(bool extend);

  // The edit keys. Copy puts the selection on the clipboard (nothing when it is
  // empty or masked); cut copies it and removes it (neither in a masked box, no
  // removal in a locked one); paste replaces the selection with the clipboard's text,
  // up to its first line break unless multi-line and cut to what maxLength leaves
  // room for; undo takes back the last edit (a run of typing is one edit) and, again,
  // the undo itself; select all selects the whole text.
  void copy(const EditRules& rules) const;
  bool cut(const EditRules& rules);
  bool paste(const EditRules& rules);
  bool undo(const EditRules& rules);
  void selectAll();
  // The edit key pressed, if it is one: Ctrl+Insert, Shift+Insert, Shift+Delete by
  // key code; Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, Ctrl+A by the control character they
  // type. Empty when the key is none of them, else whether the text changed.
  std::optional<bool> editKeyDown(int16_t keyCode, int16_t shiftState, const EditRules& rules);
  std::optional<bool> editKeyPress(int16_t keyAscii, const EditRules& rules);

 private:
  struct State {
    std::string text;
    int32_t selStart = 0, selLength = 0;
  };
  int32_t length() const;
  void moveCaret(int32_t to, bool extend);
  // Replaces the selection without touching what undo holds.
  bool replace(const std::string& text);
  // A person's edit: what undo brings back is the text before it (before the whole
  // run, for a character typed right after the last one).
  bool personEdit(const std::string& text, bool typing);

  std::string text_;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  int32_t anchor_ = 0;
  std::optional<State> undo_;  // the text before the last edit of a person
  bool typingRun_ = false;     // the last edit typed a character and the caret is after it
};

}  // namespace forms

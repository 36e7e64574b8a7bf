// The editable text of a text box or of an editable combo box: the text, the caret
// and the selection, counted in characters (code points), and the edits a person
// makes by typing. Each edit reports whether the text changed, so that its owner
// raises Change.
#pragma once

#include <cstdint>
#include <string>

namespace forms {

class EditText {
 public:
  const std::string& text() const { return text_; }
  // Replaces the whole text; the caret goes to the start. True when it changed.
  bool setText(std::string text);

  int32_t selStart() const { return selStart_; }
  int32_t selLength() const { return selLength_; }
  // Raises 380 for a negative value; a start beyond the end is the end, a length
  // beyond it is cut.
  void setSelStart(int32_t start);
  void setSelLength(int32_t length);
  std::string selText() const;
  // Replaces the selection; the caret goes after the new text.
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

 private:
  int32_t length() const;
  void moveCaret(int32_t to, bool extend);

  std::string text_;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  int32_t anchor_ = 0;
};

}  // namespace forms

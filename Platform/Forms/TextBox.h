// A text box. Text set by code raises Change as typing does; a locked box takes the
// focus and keys but does not change; PasswordChar is what a view shows for each
// character (the text itself is held as typed). The edit keys of a desktop text box
// work after the control's KeyDown and KeyPress handlers, which may take the key
// first: Ctrl+C, Ctrl+Insert copy; Ctrl+X, Shift+Delete cut; Ctrl+V, Shift+Insert
// paste (raising Change as typing does); Ctrl+Z undoes; Ctrl+A selects all. A masked
// box (PasswordChar or Secret) copies and cuts nothing out.
#pragma once

#include <functional>
#include <string>

#include "Platform/Forms/Control.h"
#include "Platform/Forms/EditText.h"

namespace forms {

// The text of a typed character code (ANSI below 256, a code point above).
std::string charText(int16_t keyAscii);

class TextBox : public Control {
 public:
  static constexpr bool kTakesFocus = true;
  TextBox();
  std::string typeName() const override { return "TextBox"; }
  bool canHaveFocus() const override { return true; }

  const std::string& Text() const { return edit_.text(); }
  void setText(std::string text);
  int32_t SelStart() const { return edit_.selStart(); }
  void setSelStart(int32_t start) { edit_.setSelStart(start); }
  int32_t SelLength() const { return edit_.selLength(); }
  void setSelLength(int32_t length) { edit_.setSelLength(length); }
  std::string SelText() const { return edit_.selText(); }
  void setSelText(const std::string& text);
  // The longest text a person can type, in characters; 0 for no limit.
  int32_t MaxLength() const { return maxLength_; }
  void setMaxLength(int32_t n);
  bool Locked() const { return locked_; }
  void setLocked(bool on) { locked_ = on; }
  const std::string& PasswordChar() const { return passwordChar_; }
  void setPasswordChar(std::string ch) { passwordChar_ = std::move(ch); }
  // A box holding a secret shows the pack's fixed mask (Platform/Runtime/Secrets.h)
  // while it holds any text, so neither the value nor its length shows; typing
  // edits the text without echo.
  bool Secret() const { return secret_; }
  void setSecret(bool on) { secret_ = on; }
  bool MultiLine() const { return multiLine_; }
  void setMultiLine(bool on) { multiLine_ = on; }
  int16_t Alignment() const { return alignment_; }
  void setAlignment(int16_t a) { alignment_ = a; }
  // What a view shows: the text, one PasswordChar per character, or a secret's mask.
  std::string displayText() const;

  void keyDownDefault(int16_t keyCode, int16_t shiftState) override;
  void keyPressDefault(int16_t keyAscii) override;

  Event<void()> Change;

 protected:
  const MemberTable& members() const override;

 private:
  void changed(bool didChange);
  EditRules editRules() const;

  EditText edit_;
  int32_t maxLength_ = 0;
  bool locked_ = false;
  std::string passwordChar_;
  bool secret_ = false;
  bool multiLine_ = false;
  int16_t alignment_ = 0;
};

}  // namespace forms

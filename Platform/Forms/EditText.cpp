#include "Platform/Forms/EditText.h"

#include <algorithm>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"

namespace forms {

int32_t EditText::length() const { return rt::len(text_); }

bool EditText::setText(std::string text) {
  bool changed = text != text_;
  text_ = std::move(text);
  selStart_ = selLength_ = anchor_ = 0;
  return changed;
}

void EditText::setSelStart(int32_t start) {
  if (start < 0) rt::raise(rt::err::InvalidPropertyValue);
  selStart_ = anchor_ = std::min(start, length());
  selLength_ = 0;
}

void EditText::setSelLength(int32_t length) {
  if (length < 0) rt::raise(rt::err::InvalidPropertyValue);
  selLength_ = std::min(length, this->length() - selStart_);
  anchor_ = selStart_;
}

std::string EditText::selText() const { return rt::mid(text_, selStart_ + 1, selLength_); }

bool EditText::replaceSelection(const std::string& text) {
  std::string before = rt::left(text_, selStart_);
  std::string after = rt::mid(text_, selStart_ + selLength_ + 1);
  std::string updated = before + text + after;
  bool changed = updated != text_;
  text_ = std::move(updated);
  selStart_ = anchor_ = selStart_ + rt::len(text);
  selLength_ = 0;
  return changed;
}

bool EditText::typeChar(const std::string& ch, int32_t maxLength) {
  if (maxLength > 0 && length() - selLength_ + rt::len(ch) > maxLength) return false;
  return replaceSelection(ch);
}

bool EditText::backspace() {
  if (selLength_ == 0) {
    if (selStart_ == 0) return false;
    --selStart_;
    selLength_ = 1;
  }
  return replaceSelection("");
}

bool EditText::deleteForward() {
  if (selLength_ == 0) {
    if (selStart_ >= length()) return false;
    selLength_ = 1;
  }
  return replaceSelection("");
}

void EditText::moveCaret(int32_t to, bool extend) {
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
  int32_t caret = extend && selStart_ < anchor_ ? selStart_ : selStart_ + (extend ? selLength_ : 0);
  if (!extend && selLength_ > 0) return moveCaret(selStart_, false);
  moveCaret(caret - 1, extend);
}
void EditText::right(bool extend) {
  int32_t caret = extend && selStart_ < anchor_ ? selStart_ : selStart_ + selLength_;
  if (!extend && selLength_ > 0) return moveCaret(selStart_ + selLength_, false);
  moveCaret(caret + 1, extend);
}

}  // namespace forms

#include "Platform/Forms/TextBox.h"

#include "Platform/Forms/ViewNotify.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Secrets.h"
#include "Platform/Runtime/Text.h"

namespace forms {

std::string charText(int16_t keyAscii) {
  if (keyAscii >= 0 && keyAscii < 256) return rt::chr(keyAscii);
  return rt::utf8Of(static_cast<char32_t>(static_cast<uint16_t>(keyAscii)));
}

TextBox::TextBox() {
  setBackColor(color::WindowBackground);
  setForeColor(color::WindowText);
}

void TextBox::changed(bool didChange) {
  notifyChanged(*this);
  if (didChange) fire(Change);
}

void TextBox::setText(std::string text) { changed(edit_.setText(std::move(text))); }

void TextBox::setSelText(const std::string& text) { changed(edit_.replaceSelection(text)); }

void TextBox::setMaxLength(int32_t n) {
  if (n < 0) rt::raise(rt::err::InvalidPropertyValue);
  maxLength_ = n;
}

std::string TextBox::displayText() const {
  if (secret_) return Text().empty() ? std::string() : std::string(rt::kSecretMask);
  if (passwordChar_.empty()) return Text();
  std::string out;
  for (int32_t i = rt::len(Text()); i > 0; --i) out += passwordChar_;
  return out;
}

EditRules TextBox::editRules() const {
  return EditRules{maxLength_, locked_, secret_ || !passwordChar_.empty(), multiLine_};
}

void TextBox::keyDownDefault(int16_t keyCode, int16_t shiftState) {
  if (auto edited = edit_.editKeyDown(keyCode, shiftState, editRules())) return changed(*edited);
  bool extend = shiftState & shift::Shift;
  switch (keyCode) {
    case key::Home:
      edit_.home(extend);
      break;
    case key::End:
      edit_.end(extend);
      break;
    case key::Left:
      edit_.left(extend);
      break;
    case key::Right:
      edit_.right(extend);
      break;
    case key::Delete:
      if (!locked_) changed(edit_.deleteForward());
      break;
    default:
      break;
  }
}

void TextBox::keyPressDefault(int16_t keyAscii) {
  if (auto edited = edit_.editKeyPress(keyAscii, editRules())) return changed(*edited);
  if (locked_) return;
  if (keyAscii == key::Back) return changed(edit_.backspace());
  if (keyAscii == key::Return && multiLine_) return changed(edit_.typeChar("\r\n", 0));
  if (keyAscii < 32) return;  // other control characters edit nothing
  changed(edit_.typeChar(charText(keyAscii), maxLength_));
}

const MemberTable& TextBox::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<TextBox> b(t);
    addWindowMembers(b);
    addFontMembers(b);
    addColorMembers(b);
    b.defaultProp("Text", [](TextBox& c) { return c.Text(); },
                  [](TextBox& c, const rt::Variant& v) { c.setText(rt::CStr(v)); });
    b.prop("SelStart", [](TextBox& c) { return c.SelStart(); },
           [](TextBox& c, const rt::Variant& v) { c.setSelStart(rt::CLng(v)); });
    b.prop("SelLength", [](TextBox& c) { return c.SelLength(); },
           [](TextBox& c, const rt::Variant& v) { c.setSelLength(rt::CLng(v)); });
    b.prop("SelText", [](TextBox& c) { return c.SelText(); },
           [](TextBox& c, const rt::Variant& v) { c.setSelText(rt::CStr(v)); });
    b.prop("MaxLength", [](TextBox& c) { return c.MaxLength(); },
           [](TextBox& c, const rt::Variant& v) { c.setMaxLength(rt::CLng(v)); });
    b.prop("Locked", [](TextBox& c) { return c.Locked(); },
           [](TextBox& c, const rt::Variant& v) { c.setLocked(rt::CBool(v)); });
    b.prop("PasswordChar", [](TextBox& c) { return c.PasswordChar(); },
           [](TextBox& c, const rt::Variant& v) { c.setPasswordChar(rt::CStr(v)); });
    b.prop("Alignment", [](TextBox& c) { return c.Alignment(); },
           [](TextBox& c, const rt::Variant& v) { c.setAlignment(rt::CInt(v)); });
    return t;
  }();
  return table;
}

}  // namespace forms

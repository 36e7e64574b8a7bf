#include "Platform/FormsQt/KeyMap.h"

#include <utility>

#include "Platform/Forms/Keys.h"

namespace formsqt {
namespace {

// Keys with a code of their own; letters and digits keep theirs.
constexpr std::pair<int, int> kKeys[] = {
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},   {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},      {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},      {Qt::Key_Up, 38},       {Qt::Key_Right, 39},    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},   {Qt::Key_Menu, 93},   {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},    {Qt::Key_Plus, 187},    {Qt::Key_Comma, 188},   {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},    {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190}, {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},    {Qt::Key_Question, 191}, {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
    // The shifted digits of a US keyboard type on their digit's key.
    {Qt::Key_Exclam, '1'},   {Qt::Key_At, '2'},      {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},  {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

int keyCodeOf(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return forms::key::F1 + (qtKey - Qt::Key_F1);
  for (auto [q, code] : kKeys) {
    if (q == qtKey) return code;
  }
  return 0;
}

}  // namespace

ModelKey modelKey(const QKeyEvent& event) {
  ModelKey k;
  k.keyCode = keyCodeOf(event.key());
  Qt::KeyboardModifiers m = event.modifiers();
  if (m & Qt::ShiftModifier || event.key() == Qt::Key_Backtab) k.shift |= forms::shift::Shift;
  if (m & Qt::ControlModifier) k.shift |= forms::shift::Ctrl;
  if (m & Qt::AltModifier) k.shift |= forms::shift::Alt;
  // A printable character from the keyboard layout; control characters come from the
  // key itself in the model (Back, Enter, Esc, Ctrl+letter).
  QString text = event.text();
  if (!text.isEmpty() && !(k.shift & (forms::shift::Ctrl | forms::shift::Alt))) {
    char32_t ch = text.toUcs4().value(0);
    if (ch >= 0x20 && ch != 0x7F) k.keyAscii = forms::keyAsciiOf(ch);
  }
  return k;
}

int qtKeyOf(int keyCode) {
  if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) return keyCode;
  if (keyCode >= forms::key::F1 && keyCode < forms::key::F1 + 24) return Qt::Key_F1 + (keyCode - forms::key::F1);
  for (auto [q, code] : kKeys) {
    if (code == keyCode) return q;
  }
  return 0;
}

}  // namespace formsqt

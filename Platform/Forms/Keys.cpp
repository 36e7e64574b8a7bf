#include "Platform/Forms/Keys.h"

#include "Platform/Runtime/Text.h"

namespace forms {

int16_t keyAsciiOf(char32_t ch) {
  if (ch > 0x7FFF) return 0;
  return static_cast<int16_t>(ch < 0x100 ? rt::asc(rt::utf8Of(ch)) : ch);
}

bool KeyState::isDown(int16_t keyCode) const {
  if (keyCode < 0 || keyCode > 255) return false;
  return (down_[keyCode / 64] >> (keyCode % 64)) & 1u;
}

void KeyState::setDown(int16_t keyCode, bool down) {
  if (keyCode < 0 || keyCode > 255) return;
  uint64_t bit = uint64_t{1} << (keyCode % 64);
  if (down) {
    down_[keyCode / 64] |= bit;
  } else {
    down_[keyCode / 64] &= ~bit;
  }
}

void KeyState::releaseAll() {
  for (auto& w : down_) w = 0;
}

KeyState& keyboard() {
  thread_local KeyState state;
  return state;
}

HeldKeys::HeldKeys(int16_t keyCode, int16_t shiftState)
    : key_(keyCode),
      shift_(shiftState),
      keyWasDown_(keyboard().isDown(keyCode)),
      shiftWasDown_(keyboard().isDown(key::Shift)),
      ctrlWasDown_(keyboard().isDown(key::Control)),
      altWasDown_(keyboard().isDown(key::Menu)) {
  KeyState& k = keyboard();
  k.setDown(keyCode, true);
  if (shiftState & shift::Shift) k.setDown(key::Shift, true);
  if (shiftState & shift::Ctrl) k.setDown(key::Control, true);
  if (shiftState & shift::Alt) k.setDown(key::Menu, true);
}

HeldKeys::~HeldKeys() {
  KeyState& k = keyboard();
  k.setDown(key_, keyWasDown_);
  k.setDown(key::Shift, shiftWasDown_);
  k.setDown(key::Control, ctrlWasDown_);
  k.setDown(key::Menu, altWasDown_);
}

}  // namespace forms

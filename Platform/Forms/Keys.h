// Key codes, shift state and the held-down state of keys, as the forms runtime
// reports them to key handlers.
#pragma once

#include <cstdint>

namespace forms {

namespace key {
inline constexpr int16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
                         Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
                         Right = 39, Down = 40, Insert = 45, Delete = 46, Apps = 93, F1 = 112, F4 = 115,
                         F10 = 121;
}  // namespace key

// Shift-state bits of KeyDown, KeyUp and the mouse events.
namespace shift {
inline constexpr int16_t None = 0, Shift = 1, Ctrl = 2, Alt = 4;
}  // namespace shift

// Which keys a person holds down at the moment (the thread's keyboard state). The
// view sets it from real input; the scripted user while it presses a key.
class KeyState {
 public:
  bool isDown(int16_t keyCode) const;
  void setDown(int16_t keyCode, bool down);
  void releaseAll();

 private:
  uint64_t down_[4] = {0, 0, 0, 0};  // one bit per key code 0..255
};

KeyState& keyboard();

// The KeyAscii value that typing the character gives: its ANSI code below U+0100,
// else the code point itself; 0 beyond the 16-bit range (which cannot be typed).
int16_t keyAsciiOf(char32_t ch);

// Holds keys down for a scope (the keys of one key press).
class HeldKeys {
 public:
  HeldKeys(int16_t keyCode, int16_t shiftState);
  ~HeldKeys();
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  int16_t key_;
  int16_t shift_;
  bool keyWasDown_;
  bool shiftWasDown_, ctrlWasDown_, altWasDown_;
};

}  // namespace forms

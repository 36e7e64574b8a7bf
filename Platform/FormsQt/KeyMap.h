// A Qt key event as the model's key: the key code of the original runtime, the
// shift state, and the character it types (0 when none).
#pragma once

#include <QKeyEvent>

namespace formsqt {

struct ModelKey {
  int keyCode = 0;
  int shift = 0;
  int keyAscii = 0;
};

ModelKey modelKey(const QKeyEvent& event);
// The Qt key of a model key code (tests and the scripted keys of the screenshot tool).
int qtKeyOf(int keyCode);

}  // namespace formsqt

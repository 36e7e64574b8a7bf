// The clipboard's text, as the edit keys of text boxes use it: a replaceable
// service. The Qt view installs the desktop's clipboard; until then (headless
// programs, tests) an in-memory clipboard of the process serves.
#pragma once

#include <string>

namespace forms {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The text on the clipboard; empty when it holds none (or no text).
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
};

// A clipboard held in memory, private to the process.
class MemoryClipboard : public Clipboard {
 public:
  std::string text() const override { return text_; }
  void setText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

Clipboard& clipboard();
// Installs a clipboard (null restores the in-memory one) and returns the one it
// replaced; the caller keeps it alive while it is installed.
Clipboard* setClipboard(Clipboard* clipboard);

}  // namespace forms

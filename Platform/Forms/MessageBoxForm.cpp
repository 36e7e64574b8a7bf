#include "Platform/Forms/MessageBoxForm.h"

#include <algorithm>

#include "Platform/Forms/AccessKeys.h"
#include "Platform/Forms/Picture.h"
#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Text.h"

namespace forms {
namespace {

// The answers of each button style, left to right.
std::vector<int32_t> answersOf(int32_t style) {
  namespace mb = sys::mb;
  switch (style & 7) {
    case mb::OKCancel:
      return {mb::OK, mb::Cancel};
    case mb::AbortRetryIgnore:
      return {mb::Abort, mb::Retry, mb::Ignore};
    case mb::YesNoCancel:
      return {mb::Yes, mb::No, mb::Cancel};
    case mb::YesNo:
      return {mb::Yes, mb::No};
    case mb::RetryCancel:
      return {mb::Retry, mb::Cancel};
    default:
      return {mb::OK};
  }
}

const char* captionOf(int32_t answer) {
  switch (answer) {
    case sys::mb::Cancel:
      return "Cancel";
    case sys::mb::Abort:
      return "&Abort";
    case sys::mb::Retry:
      return "&Retry";
    case sys::mb::Ignore:
      return "&Ignore";
    case sys::mb::Yes:
      return "&Yes";
    case sys::mb::No:
      return "&No";
    default:
      return "OK";
  }
}

// Style bits 256 and 512 make the second or third button the default.
constexpr int32_t kDefaultButtonShift = 8;

// The icon a style asks for (bits 16 to 64), by the name the view draws it by.
const char* iconOf(int32_t style) {
  switch (style & 0x70) {
    case sys::mb::Critical:
      return "critical";
    case sys::mb::Question:
      return "question";
    case sys::mb::Exclamation:
      return "exclamation";
    case sys::mb::Information:
      return "information";
    default:
      return nullptr;
  }
}

// The layout of a dialog box, in twips: a margin, the text's average character width
// and line height in the interface font, and the widest a prompt line may get.
constexpr int32_t kMargin = 240, kCharWidth = 90, kLineHeight = 195, kMaxTextWidth = 6600;
constexpr int32_t kButtonWidth = 1215, kButtonHeight = 375, kButtonGap = 105;

// The size the prompt takes: its width (its longest line, wrapped at the widest) and
// its height in lines, each paragraph wrapped word by word.
std::pair<int32_t, int32_t> promptSize(const std::string& prompt) {
  int32_t widest = 0, lines = 0;
  int32_t perLine = kMaxTextWidth / kCharWidth;
  size_t start = 0;
  while (start <= prompt.size()) {
    size_t end = prompt.find('\n', start);
    if (end == std::string::npos) end = prompt.size();
    std::string paragraph = prompt.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    int32_t length = rt::len(paragraph);
    int32_t n = std::max<int32_t>(1, (length + perLine - 1) / perLine);
    lines += n;
    widest = std::max(widest, std::min(length, perLine));
    start = end + 1;
  }
  return {widest * kCharWidth, lines * kLineHeight};
}

// The prompt with its line breaks as the label shows them: CR LF, and a CR alone (as
// callers end a line before an error number), both become LF.
std::string withLineFeeds(const std::string& prompt) {
  std::string out;
  out.reserve(prompt.size());
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] != '\r') {
      out += prompt[i];
    } else if (i + 1 >= prompt.size() || prompt[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

// Shows a dialog form modally and unloads it afterwards, also when the display fails.
void showAndUnload(Form& f) {
  try {
    f.Show(vbModal);
  } catch (...) {
    Unload(f);
    throw;
  }
  Unload(f);
}

}  // namespace


MessageBoxForm::MessageBoxForm(const std::string& text, int32_t style, const std::string& title)
    : imgIcon(add<Image>("imgIcon")), lblPrompt(add<Label>("lblPrompt")), answers_(answersOf(style)) {
  const std::string prompt = withLineFeeds(text);
  setCaption(title);
  lblPrompt.setCaption(prompt);
  lblPrompt.setWordWrap(true);
  // Icon at the left, the prompt beside it, the buttons centred below both.
  const char* icon = iconOf(style);
  imgIcon.Move(kMargin, kMargin, 480, 480);
  imgIcon.setVisible(icon != nullptr);
  if (icon) imgIcon.setPicture(rt::make<Picture>(pictureType::Icon, 480, 480, icon));
  auto [textWidth, textHeight] = promptSize(prompt);
  int32_t textLeft = icon ? kMargin + 480 + kMargin : kMargin;
  int32_t textTop = icon ? kMargin + std::max<int32_t>(0, (480 - textHeight) / 2) : kMargin;
  lblPrompt.Move(textLeft, textTop, textWidth + kCharWidth, textHeight);
  auto count = static_cast<int32_t>(answers_.size());
  int32_t rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  int32_t clientWidth = std::max(textLeft + textWidth + kCharWidth + kMargin, rowWidth + 2 * kMargin);
  int32_t buttonTop = std::max(textTop + textHeight, icon ? kMargin + 480 : 0) + kMargin;
  int32_t buttonLeft = (clientWidth - rowWidth) / 2;
  setBorderStyle(borderStyle::FixedDialog);
  setClientSize(clientWidth, buttonTop + kButtonHeight + kMargin);
  auto& buttons = addArray<CommandButton>("cmdButton");
  size_t defaultIndex = static_cast<size_t>((style >> kDefaultButtonShift) & 3);
  if (defaultIndex >= answers_.size()) defaultIndex = 0;
  int32_t cancelAnswer = 0;
  for (int32_t a : answers_) {
    if (a == sys::mb::Cancel || (answers_.size() == 1 && a == sys::mb::OK)) cancelAnswer = a;
  }
  for (size_t i = 0; i < answers_.size(); ++i) {
    auto index = static_cast<int16_t>(i);
    CommandButton& b = i == 0 ? buttons[0] : buttons.addElement(index);
    b.setCaption(captionOf(answers_[i]));
    b.Move(buttonLeft + index * (kButtonWidth + kButtonGap), buttonTop, kButtonWidth, kButtonHeight);
    b.setDefault(i == defaultIndex);
    b.setCancel(answers_[i] == cancelAnswer);
    b.setTabIndex(index);
    b.Click = [this, i] {
      result_ = answers_[i];
      Hide();
    };
  }
  // As in the system's message boxes, a button's underlined letter chooses it without
  // Alt: Y for Yes, N for No, A, R and I for Abort, Retry and Ignore.
  setKeyPreview(true);
  KeyPress = [this, &buttons](int16_t& keyAscii) {
    if (keyAscii <= 0 || keyAscii >= 128) return;
    const auto letter = static_cast<int16_t>(rt::asciiUpper(static_cast<char>(keyAscii)));
    for (size_t i = 0; i < answers_.size(); ++i) {
      CommandButton& b = buttons[static_cast<int16_t>(i)];
      if (accessKeyOf(b.Caption()) != letter) continue;
      keyAscii = 0;
      b.setValue(true);
      return;
    }
  };
  // The default button has the focus when the box comes up.
  CommandButton* defaultButton = &buttons[static_cast<int16_t>(defaultIndex)];
  Activate = [defaultButton] {
    if (defaultButton->canReceiveFocus()) defaultButton->SetFocus();
  };
  QueryUnload = [this, cancelAnswer](int16_t& cancel, int16_t mode) {
    // The close box works only where there is an answer for it.
    if (mode == unloadMode::FormControlMenu && result_ == 0) {
      if (cancelAnswer == 0) cancel = 1;
      result_ = cancelAnswer;
    }
  };
}

InputBoxForm::InputBoxForm(const std::string& prompt, const std::string& title, const std::string& defaultText)
    : lblPrompt(add<Label>("lblPrompt")),
      txtInput(add<TextBox>("txtInput")),
      cmdOK(add<CommandButton>("cmdOK")),
      cmdCancel(add<CommandButton>("cmdCancel")) {
  setCaption(title);
  lblPrompt.setCaption(prompt);
  lblPrompt.setWordWrap(true);
  // The prompt at the top left, OK and Cancel at the right, the text box across the bottom.
  setBorderStyle(borderStyle::FixedDialog);
  setClientSize(6000, 2160);
  lblPrompt.Move(kMargin, kMargin, 4200, 1200);
  cmdOK.Move(4605, kMargin, kButtonWidth, kButtonHeight);
  cmdCancel.Move(4605, kMargin + kButtonHeight + 120, kButtonWidth, kButtonHeight);
  txtInput.Move(kMargin, 1560, 6000 - 2 * kMargin, 315);
  txtInput.setText(defaultText);
  txtInput.setSelLength(rt::len(defaultText));
  cmdOK.setCaption("OK");
  cmdOK.setDefault(true);
  cmdCancel.setCaption("Cancel");
  cmdCancel.setCancel(true);
  cmdOK.Click = [this] {
    result_ = txtInput.Text();
    Hide();
  };
  cmdCancel.Click = [this] {
    result_.reset();
    Hide();
  };
}

int32_t FormDialogs::messageBox(const std::string& prompt, int32_t style, const std::string& title) {
  rt::Ref<MessageBoxForm> f = rt::make<MessageBoxForm>(prompt, style, title);
  showAndUnload(*f);
  return f->result();
}

std::optional<std::string> FormDialogs::inputBox(const std::string& prompt, const std::string& title,
                                                 const std::string& defaultText) {
  rt::Ref<InputBoxForm> f = rt::make<InputBoxForm>(prompt, title, defaultText);
  showAndUnload(*f);
  return f->result();
}

}  // namespace forms

#include "Platform/Forms/MessageBoxForm.h"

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


MessageBoxForm::MessageBoxForm(const std::string& prompt, int32_t style, const std::string& title)
    : lblPrompt(add<Label>("lblPrompt")), answers_(answersOf(style)) {
  setCaption(title);
  lblPrompt.setCaption(prompt);
  lblPrompt.setWordWrap(true);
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
    b.Move(static_cast<int32_t>(240 + 1320 * i), 1200, 1215, 375);
    b.setDefault(i == defaultIndex);
    b.setCancel(answers_[i] == cancelAnswer);
    b.setTabIndex(index);
    b.Click = [this, i] {
      result_ = answers_[i];
      Hide();
    };
  }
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

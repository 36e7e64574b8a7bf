// The message box and the input box as modal forms of the model, and the dialog
// service that shows them: what a person sees (the view draws these forms).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Image.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/System/DialogService.h"

namespace forms {

// A message box: the icon of its style (imgIcon, a picture whose source names the
// kind: "critical", "question", "exclamation", "information"), the prompt and the
// buttons of its style (cmdButton(0..2), left to right, centred below); the result is the chosen button's answer (sys::mb::OK ...). The close box
// and Esc answer Cancel where the style has a Cancel button, OK for OKOnly.
class MessageBoxForm : public Form {
 public:
  MessageBoxForm(const std::string& prompt, int32_t style, const std::string& title);
  std::string typeName() const override { return "MessageBoxForm"; }
  int32_t result() const { return result_; }

  Image& imgIcon;
  Label& lblPrompt;

 private:
  std::vector<int32_t> answers_;
  int32_t result_ = 0;
};

// An input box: prompt, a text box holding the default text, OK and Cancel.
class InputBoxForm : public Form {
 public:
  InputBoxForm(const std::string& prompt, const std::string& title, const std::string& defaultText);
  std::string typeName() const override { return "InputBoxForm"; }
  // The text on OK, nullopt on Cancel or the close box.
  const std::optional<std::string>& result() const { return result_; }

  Label& lblPrompt;
  TextBox& txtInput;
  CommandButton& cmdOK;
  CommandButton& cmdCancel;

 private:
  std::optional<std::string> result_;
};

// The dialog service of the forms: each message box or input box is a modal form.
class FormDialogs : public sys::DialogService {
 public:
  int32_t messageBox(const std::string& prompt, int32_t style, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
};

}  // namespace forms

// The login dialog's form: user name, password (shown masked), the save-password
// box, the extra field in its three styles, icon, instructions and status line. It
// checks nothing itself: OK raises QueryDone to its owner, which decides whether the
// dialog may end. The result is 1 (OK) or 2 (Cancel, or any other way of closing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/PictureBox.h"
#include "Platform/Forms/TextBox.h"

namespace qorlib {

class frmQORLogin : public forms::Form {
 public:
  static constexpr int16_t kResultOK = 1;
  static constexpr int16_t kResultCancel = 2;

  frmQORLogin();
  std::string typeName() const override { return "frmQORLogin"; }

  // Sets the captions, shows the form modally and returns the result.
  int16_t ShowForm();

  // Sets the status line: shown when not empty, with room for a few lines of text
  // (the dialog grows by that room while it shows and its buttons move down).
  void setStatus(const std::string& text);

  // Raised by OK; the owner sets bDone False to keep the dialog open.
  forms::Event<void(bool& bDone)> QueryDone;

  forms::Label& lblInstructions;
  forms::PictureBox& picIcon;
  forms::Label& lblUsername;
  forms::TextBox& txtUsername;
  forms::Label& lblPassword;
  forms::TextBox& txtPassword;
  forms::CheckBox& chkSavePassword;
  forms::Label& lblExtra;
  forms::TextBox& txtExtra;
  forms::ComboBox& cboExtra;
  forms::ComboBox& cboExtraList;
  forms::Label& lblStatus;
  forms::CommandButton& cmdOK;
  forms::CommandButton& cmdCancel;

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Paint();
  void cmdOK_Click();
  void cmdCancel_Click();
  // The dialog's height and its buttons' place, by whether the status line shows.
  void arrangeStatus();

  int16_t m_nResult = kResultCancel;
};

}  // namespace qorlib

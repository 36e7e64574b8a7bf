// The custom-property dialog ("New Custom Property"): a key and a value, OK and
// Cancel. OK is enabled only while the key, trimmed, is not empty. The value box
// hides its text (the fixed mask, no echo) while the key names a secret.
#pragma once

#include <string>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/TextBox.h"

namespace zudviewer {

class frmCustom : public forms::Form {
 public:
  frmCustom();
  std::string typeName() const override { return "frmCustom"; }

  // Empties both boxes, shows the dialog modally and returns True when the person
  // confirmed with OK; then Key is the key without surrounding blanks and Value
  // the value exactly as typed.
  bool ShowForm();
  std::string Key;
  std::string Value;

  forms::Label& lblKey;
  forms::TextBox& txtKey;
  forms::Label& lblValue;
  forms::TextBox& txtValue;
  forms::CommandButton& cmdOK;
  forms::CommandButton& cmdCancel;

 private:
  void LoadCaptions();
  void Form_Load();
  void Form_Activate();
  void txtKey_Change();
  void cmdOk_Click();
  void cmdCancel_Click();

  bool m_bResult = false;
};

}  // namespace zudviewer

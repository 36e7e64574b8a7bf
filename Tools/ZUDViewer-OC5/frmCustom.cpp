#include "Tools/ZUDViewer-OC5/frmCustom.h"

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Secrets.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"
#include "Tools/ZUDViewer-OC5/ZudViewerStrings.h"

namespace zudviewer {

frmCustom::frmCustom()
    : lblKey(add<forms::Label>("Label1")),
      txtKey(add<forms::TextBox>("txtKey")),
      lblValue(add<forms::Label>("Label2")),
      txtValue(add<forms::TextBox>("txtValue")),
      cmdOK(add<forms::CommandButton>("cmdOK")),
      cmdCancel(add<forms::CommandButton>("cmdCancel")) {
  setBorderStyle(forms::borderStyle::FixedDialog);
  setStartUpPosition(forms::startUpPosition::CenterOwner);
  setMinButton(false);
  setMaxButton(false);
  setClientSize(4680, 1800);
  lblKey.Move(120, 150, 900, 255);
  txtKey.Move(1080, 120, 3480, 315);
  lblValue.Move(120, 570, 900, 255);
  txtValue.Move(1080, 540, 3480, 315);
  cmdOK.Move(2040, 1200, 1215, 375);
  cmdOK.setCaption("OK");
  cmdOK.setDefault(true);
  cmdCancel.Move(3345, 1200, 1215, 375);
  cmdCancel.setCancel(true);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  txtKey.Change = [this] { txtKey_Change(); };
  cmdOK.Click = [this] { cmdOk_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
}

bool frmCustom::ShowForm() {
  if (!loaded()) forms::Load(*this);
  cmdOK.setEnabled(false);
  txtKey.setText("");
  txtValue.setText("");
  m_bResult = false;
  Show(forms::vbModal);
  Key = rt::trim(txtKey.Text());
  Value = txtValue.Text();
  return m_bResult;
}

void frmCustom::LoadCaptions() {
  setCaption(loadText(ids::NewCustomProperty));
  cmdCancel.setCaption(loadText(ids::Cancel));
  lblKey.setCaption(loadText(ids::Key));
  lblValue.setCaption(loadText(ids::Value));
}

void frmCustom::Form_Load() {
  try {
    LoadCaptions();
  } catch (const rt::Error& e) {
    sys::dialogs().messageBox("FormLoad: " + e.description(), sys::mb::OKOnly, kProgramTitle);
  }
}

void frmCustom::Form_Activate() { txtKey.SetFocus(); }

void frmCustom::txtKey_Change() {
  cmdOK.setEnabled(!rt::trim(txtKey.Text()).empty());
  // A value under a secret's name is typed without echo.
  txtValue.setSecret(rt::isSecretName(txtKey.Text()));
}

void frmCustom::cmdOk_Click() {
  m_bResult = true;
  Hide();
}

void frmCustom::cmdCancel_Click() {
  m_bResult = false;
  Hide();
}

}  // namespace zudviewer

#include "Common/QORLIB/frmQORLogin.h"

#include "Common/QORLIB/QorLib4Strings.h"
#include "Common/QORLIB/TracedProcedure.h"
#include "Platform/Runtime/Text.h"

namespace qorlib {
namespace {
constexpr int32_t kTextTitle = 1006;
constexpr int32_t kTextInstructions = 1007;
constexpr int32_t kTextSavePassword = 1008;
constexpr int32_t kTextOK = 1009;
constexpr int32_t kTextCancel = 1010;
constexpr int32_t kTextUsername = 1011;
constexpr int32_t kTextPassword = 1012;

// The design without a status line, and the status line's room when it shows: five
// lines of the dialog's font (the login failure text takes four).
constexpr int32_t kDialogHeight = 3600;
constexpr int32_t kButtonsTop = 2760;
constexpr int32_t kStatusTop = 2340;
constexpr int32_t kStatusLineHeight = 255;
constexpr int32_t kStatusRoom = 1050;
}  // namespace

frmQORLogin::frmQORLogin()
    : lblInstructions(add<forms::Label>("lblInstructions")),
      picIcon(add<forms::PictureBox>("picIcon")),
      lblUsername(add<forms::Label>("lblUsername")),
      txtUsername(add<forms::TextBox>("txtUsername")),
      lblPassword(add<forms::Label>("lblPassword")),
      txtPassword(add<forms::TextBox>("txtPassword")),
      chkSavePassword(add<forms::CheckBox>("chkSavePassword")),
      lblExtra(add<forms::Label>("lblExtra")),
      txtExtra(add<forms::TextBox>("txtExtra")),
      cboExtra(add<forms::ComboBox>("cboExtra")),
      cboExtraList(add<forms::ComboBox>("cboExtraList")),
      lblStatus(add<forms::Label>("lblStatus")),
      cmdOK(add<forms::CommandButton>("cmdOK")),
      cmdCancel(add<forms::CommandButton>("cmdCancel")) {
  setBorderStyle(forms::borderStyle::FixedDialog);
  Move(0, 0, 5700, kDialogHeight);
  lblInstructions.Move(960, 120, 4560, 480);
  lblInstructions.setWordWrap(true);
  picIcon.Move(120, 120, 480, 480);
  picIcon.setTabStop(false);
  picIcon.setBorderStyle(0);  // the icon alone; nothing while the client sets none
  lblUsername.Move(960, 780, 1200, 255);
  txtUsername.Move(2280, 720, 3240, 315);
  lblPassword.Move(960, 1200, 1200, 255);
  txtPassword.Move(2280, 1140, 3240, 315);
  txtPassword.setPasswordChar("*");
  lblExtra.Move(960, 1620, 1200, 255);
  lblExtra.setVisible(false);
  txtExtra.Move(2280, 1560, 3240, 315);
  txtExtra.setVisible(false);
  txtExtra.setTabStop(false);
  cboExtra.Move(2280, 1560, 3240, 315);
  cboExtra.setVisible(false);
  cboExtra.setTabStop(false);
  cboExtraList.setStyle(forms::comboStyle::DropDownList);
  cboExtraList.Move(2280, 1560, 3240, 315);
  cboExtraList.setVisible(false);
  cboExtraList.setTabStop(false);
  chkSavePassword.Move(2280, 2000, 3240, 255);
  lblStatus.Move(960, kStatusTop, 4560, kStatusLineHeight);
  lblStatus.setVisible(false);
  cmdOK.Move(3000, kButtonsTop, 1215, 375);
  cmdOK.setDefault(true);
  cmdCancel.Move(4305, kButtonsTop, 1215, 375);
  cmdCancel.setCancel(true);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Paint = [this] { Form_Paint(); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
}

int16_t frmQORLogin::ShowForm() {
  cmdOK.setCaption(strings().load(kTextOK));
  cmdCancel.setCaption(strings().load(kTextCancel));
  lblUsername.setCaption(strings().load(kTextUsername));
  lblPassword.setCaption(strings().load(kTextPassword));
  chkSavePassword.setCaption(strings().load(kTextSavePassword));
  if (lblInstructions.Caption().empty()) lblInstructions.setCaption(strings().load(kTextInstructions));
  if (Caption().empty()) setCaption(strings().load(kTextTitle));
  // Whatever ends the dialog but an accepted OK leaves Cancel as the result.
  m_nResult = kResultCancel;
  Show(forms::vbModal);
  return m_nResult;
}

void frmQORLogin::setStatus(const std::string& text) {
  lblStatus.setCaption(text);
  lblStatus.setVisible(!text.empty());
  arrangeStatus();
}

void frmQORLogin::arrangeStatus() {
  int32_t grow = lblStatus.Visible() ? kStatusRoom - kStatusLineHeight : 0;
  lblStatus.Move(lblStatus.Left(), kStatusTop, lblStatus.Width(), kStatusLineHeight + grow);
  cmdOK.Move(cmdOK.Left(), kButtonsTop + grow, cmdOK.Width(), cmdOK.Height());
  cmdCancel.Move(cmdCancel.Left(), kButtonsTop + grow, cmdCancel.Width(), cmdCancel.Height());
  Move(Left(), Top(), Width(), kDialogHeight + grow);
}

void frmQORLogin::Form_Load() {
  tracedProcedure("frmQORLogin.Form_Load", "frmQORLogin.Form_Load", [this](_clsQORLog&) {
    setCaption(strings().load(kTextTitle));
    chkSavePassword.setVisible(false);
    chkSavePassword.setTabStop(false);
  });
}

void frmQORLogin::Form_Activate() {
  tracedProcedure("frmQORLogin.Form_Activate", "frmQORLogin.Form_Activate", [this](_clsQORLog&) {
    if (!rt::trim(txtUsername.Text()).empty()) {
      txtPassword.SetFocus();
    } else {
      txtUsername.SetFocus();
    }
  });
}

void frmQORLogin::Form_Paint() {
  tracedProcedure("frmQORLogin.Form_Paint", "frmQORLogin.Form_Paint",
                  [this](_clsQORLog&) {
                    lblStatus.setVisible(!lblStatus.Caption().empty());
                    arrangeStatus();
                  });
}

void frmQORLogin::cmdOK_Click() {
  tracedProcedure("frmQORLogin.cmdOK_Click", "frmQORLogin.cmdOK_Click", [this](_clsQORLog& log) {
    bool bDone = true;
    log.StringLog("Before RaiseEvent frmQORLogin.QueryDone");
    forms::fire(QueryDone, bDone);
    log.StringLog(std::string("After RaiseEvent frmQORLogin.QueryDone: bDone = ") + (bDone ? "True" : "False"));
    if (bDone) {
      m_nResult = kResultOK;
      Hide();
    } else {
      // The entry was refused: the password is selected for typing again.
      txtPassword.SetFocus();
      txtPassword.setSelStart(0);
      txtPassword.setSelLength(rt::len(txtPassword.Text()));
    }
  });
}

void frmQORLogin::cmdCancel_Click() {
  tracedProcedure("cmdCancel_Click", "frmQORLogin.cmdCancel_Click", [this](_clsQORLog&) {
    m_nResult = kResultCancel;
    Hide();
  });
}

}  // namespace qorlib

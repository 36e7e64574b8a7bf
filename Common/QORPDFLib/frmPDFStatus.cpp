#include "Common/QORPDFLib/frmPDFStatus.h"

#include "Common/QORPDFLib/QORPdfServ4Strings.h"

namespace pdfserv {

frmPDFStatus::frmPDFStatus()
    : Label1(add<forms::Label>("Label1")),
      cmdCancel(add<forms::CommandButton>("cmdCancel")),
      label3(add<forms::Label>("label3")) {
  // Design-time captions are placeholders that loading replaces.
  setCaption("PDF Status");
  // A fixed tool window centred on the screen; the layout gives its client area.
  setBorderStyle(forms::borderStyle::FixedToolWindow);
  setStartUpPosition(forms::startUpPosition::CenterScreen);
  setClientSize(6360, 1995);
  Label1.Move(120, 360, 6015, 555);
  cmdCancel.setCaption("Cancel");
  cmdCancel.Move(2603, 1080, 1155, 405);
  label3.Move(120, 1560, 6132, 372);

  Load = [this] {
    LoadFormCaptions();
    m_bCancelled = false;
  };
  // Hiding ends a modal display: Cancel is how a person gives up a hub wait.
  cmdCancel.Click = [this] {
    m_bCancelled = true;
    Hide();
  };
  // A window closed by other means than Cancel gives up the wait as Cancel
  // does. Its close box only hides it, so it stays loaded like after Cancel.
  QueryUnload = [this](int16_t& cancel, int16_t mode) {
    if (mode == forms::unloadMode::FormCode) return;
    m_bCancelled = true;
    if (mode == forms::unloadMode::FormControlMenu) {
      cancel = 1;
      Hide();
    }
  };
  GotFocus = [this] { put_AlwaysOnTop(true); };
  LostFocus = [this] { put_AlwaysOnTop(false); };
}

frmPDFStatus& frmPDFStatus::instance() {
  thread_local rt::Ref<frmPDFStatus> form = rt::make<frmPDFStatus>();
  if (!form->loaded()) forms::Load(*form);
  return *form;
}

void frmPDFStatus::LoadFormCaptions() {
  setCaption(strings().load(text::kStatusCaption));
  cmdCancel.setCaption(strings().load(text::kStatusCancel));
}

void frmPDFStatus::SetCaptions(std::string strMsg, std::string& strProgMsg) {
  Label1.setCaption(std::move(strMsg));
  label3.setCaption(strProgMsg);
}

void frmPDFStatus::put_CancelVisible(bool value) { cmdCancel.setVisible(value); }

bool frmPDFStatus::get_CancelVisible() const { return cmdCancel.Visible(); }

rt::Variant frmPDFStatus::get_WaitCancelled() const { return rt::Variant(m_bCancelled); }

void frmPDFStatus::put_AlwaysOnTop(bool value) {
  m_bAlwaysOnTop = value;
  setTopMost(value);
}

}  // namespace pdfserv

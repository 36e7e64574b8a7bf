// The server's one window: a main message, a progress line and a Cancel button.
// The back end shows it without a modal loop while it clears a working directory
// or merges part files; a wait for a hub job shows it modally, Cancel ending the
// wait. One instance per thread, loaded on first use and kept until unloaded.
#pragma once

#include <string>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"

namespace pdfserv {

class frmPDFStatus : public forms::Form {
 public:
  frmPDFStatus();
  std::string typeName() const override { return "frmPDFStatus"; }

  // This thread's window, loaded (its captions set, Cancel cleared) when it was not.
  static frmPDFStatus& instance();

  // The main message and the progress line.
  void SetCaptions(std::string strMsg, std::string& strProgMsg);
  void put_CancelVisible(bool value);
  bool get_CancelVisible() const;
  // Whether Cancel was clicked since the window was loaded (a Boolean variant).
  rt::Variant get_WaitCancelled() const;
  // Places the window in (True) or out of the topmost band.
  void put_AlwaysOnTop(bool value);
  bool get_AlwaysOnTop() const { return m_bAlwaysOnTop; }

  forms::Label& Label1;
  forms::CommandButton& cmdCancel;
  forms::Label& label3;

 private:
  void LoadFormCaptions();

  bool m_bCancelled = false;
  bool m_bAlwaysOnTop = false;
};

}  // namespace pdfserv

/*
 * Lays out one window for two uses: the splash screen at start and the About box later. The
 * constructor sets up the splash form with the OK button hidden, the Load event fills in the
 * texts, and ShowAsAbout swaps the warning for the button. Closing only hides the window, so the
 * same instance can be shown again.
 */
#include "Tools/ZudRunner-OC5/frmSplash.h"

#include "Platform/Runtime/Error.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"

namespace zud {

// Joins the numbers unpadded: 1, 2 and 10 give the label followed by 1.2.10.
std::string frmSplash::versionText(int32_t major, int32_t minor, int32_t revision) {
  return loadText(ui::VersionLabel) + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(revision);
}

frmSplash::frmSplash()
    : Frame1(add<forms::Frame>("Frame1")),
      imgLogo(add<forms::Image>("imgLogo", &Frame1)),
      lblProductName(add<forms::Label>("lblProductName", &Frame1)),
      lblVersion(add<forms::Label>("lblVersion", &Frame1)),
      lblPlatform(add<forms::Label>("lblPlatform", &Frame1)),
      lblCompanyProduct(add<forms::Label>("lblCompanyProduct", &Frame1)),
      lblCopyright(add<forms::Label>("lblCopyright", &Frame1)),
      lblWarning(add<forms::Label>("lblWarning", &Frame1)),
      cmdOk(add<forms::CommandButton>("cmdOk", &Frame1)) {
  setCaption("");
  setBorderStyle(forms::borderStyle::FixedDialog);
  setClientSize(7080, 3900);
  Frame1.Move(120, 60, 6840, 3720);
  imgLogo.Move(360, 420, 960, 960);
  imgLogo.setStretch(true);
  lblCompanyProduct.Move(1680, 360, 4900, 300);
  lblProductName.Move(1680, 720, 4900, 600);
  lblProductName.font().Size = 20;
  lblProductName.font().Bold = true;
  lblPlatform.Move(1680, 1440, 4900, 300);
  lblVersion.Move(1680, 1800, 4900, 300);
  lblWarning.Move(360, 2340, 6240, 480);
  lblWarning.setWordWrap(true);
  lblCopyright.Move(360, 3060, 4800, 480);
  lblCopyright.setWordWrap(true);
  cmdOk.Move(5340, 3120, 1215, 375);
  cmdOk.setCaption("OK");
  cmdOk.setDefault(true);
  cmdOk.setCancel(true);
  cmdOk.setVisible(false);

  // One handler covers all the texts: if one cannot be read, the error is shown and those after it
  // stay unset.
  Load = [this] {
    try {
      lblProductName.setCaption(loadText(ui::ProgramTitle));
      imgLogo.setPicture(programIcon());
      lblVersion.setCaption(versionText(kVersionMajor, kVersionMinor, kVersionRevision));
      lblPlatform.setCaption(loadText(ui::PlatformLabel));
      lblCompanyProduct.setCaption(loadText(ui::CompanyName));
      lblCopyright.setCaption(loadText(ui::Copyright));
      lblWarning.setCaption(loadText(ui::CachingWarning));
    } catch (const rt::Error& e) {
      showErrorBox(errorLine(e));
    }
  };
  cmdOk.Click = [this] {
    try {
      Hide();
    } catch (const rt::Error& e) {
      showErrorBox(errorLine(e));
    }
  };
  // Closed by its frame as About box, the window is only hidden.
  QueryUnload = [this](int16_t& cancel, int16_t mode) {
    if (mode == forms::unloadMode::FormControlMenu) {
      // Cancelling keeps the form loaded; other unload modes go through.
      cancel = 1;
      Hide();
    }
  };
}

void frmSplash::ShowAsAbout() {
  // The main window has normally loaded the form already; loading here covers a call without that
  // start. The two visibility changes are not undone afterwards.
  if (!loaded()) forms::Load(*this);
  lblWarning.setVisible(false);
  cmdOk.setVisible(true);
  Show(forms::vbModal);
}

}  // namespace zud

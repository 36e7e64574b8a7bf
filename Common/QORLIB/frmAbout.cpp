#include "Common/QORLIB/frmAbout.h"

#include <cmath>

#include "Common/QORLIB/QorLib4Strings.h"
#include "Platform/Runtime/Convert.h"

namespace qorlib {
namespace {
constexpr int32_t kTextAbout = 1003;
constexpr int32_t kTextVersion = 1004;
}  // namespace

frmAbout::frmAbout()
    : picIcon(add<forms::PictureBox>("picIcon")),
      lblTitle(add<forms::Label>("lblTitle")),
      lblVersion(add<forms::Label>("lblVersion")),
      lblDisclaimer(add<forms::Label>("lblDisclaimer")),
      linSeparator(add<forms::Line>("linSeparator")),
      linSeparatorShadow(add<forms::Line>("linSeparatorShadow")),
      cmdOK(add<forms::CommandButton>("cmdOK")) {
  // Design-time captions are placeholders that ShowForm replaces.
  setCaption("About");
  setBorderStyle(forms::borderStyle::FixedDialog);
  setClientSize(5730, 2730);
  picIcon.Move(240, 240, 540, 540);
  picIcon.setTabStop(false);
  lblTitle.setCaption("Application Title");
  lblTitle.Move(1050, 240, 4400, 480);
  lblVersion.setCaption("Version");
  lblVersion.Move(1050, 780, 4400, 225);
  lblDisclaimer.setCaption("Copyright");
  lblDisclaimer.Move(255, 1400, 5200, 400);
  linSeparator.X1 = 225;
  linSeparator.X2 = 5450;
  linSeparator.Y1 = linSeparator.Y2 = 1250;
  linSeparator.BorderColor = forms::color::ButtonShadow;
  linSeparatorShadow.X1 = 240;
  linSeparatorShadow.X2 = 5450;
  linSeparatorShadow.Y1 = linSeparatorShadow.Y2 = 1265;
  linSeparatorShadow.BorderColor = forms::color::White;
  cmdOK.setCaption("OK");
  cmdOK.setDefault(true);
  cmdOK.setCancel(true);
  cmdOK.Move(4245, 2040, 1260, 345);
  cmdOK.Click = [this] { Hide(); };  // ends the modal display
}

std::string frmAbout::versionLine(const std::string& strMajor, const std::string& strMinor,
                                  const std::string& strRevision) {
  int16_t major = rt::CInt(rt::Variant(rt::Val(strMajor)));
  double minor = rt::Val(strMinor);
  double firstGroup = std::floor(minor / 100);
  int32_t secondGroup = rt::CLng(rt::Variant(minor)) % 100;
  int16_t revision = rt::CInt(rt::Variant(rt::Val(strRevision)));
  return strings().load(kTextVersion) + std::to_string(major) + "." + rt::Format(rt::Variant(firstGroup), "00") +
         "." + rt::Format(rt::Variant(secondGroup), "00") + " #" + std::to_string(revision);
}

void frmAbout::ShowForm(rt::Object* ic, const std::string& strAppTitle, const std::string& strMajor,
                        const std::string& strMinor, const std::string& strRevision,
                        const std::string& strCopyright) {
  setCaption(strings().load(kTextAbout) + strAppTitle);
  lblTitle.setCaption(strAppTitle);
  lblVersion.setCaption(versionLine(strMajor, strMinor, strRevision));
  lblDisclaimer.setCaption("Copyright (c) " + strCopyright);
  if (ic) {
    picIcon.setPicture(rt::Ref<rt::Object>(ic));
    picIcon.setVisible(true);
  } else {
    picIcon.setVisible(false);
  }
  Show(forms::vbModal);
  Hide();
}

}  // namespace qorlib

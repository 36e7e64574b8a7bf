// The standard about box: icon, title, version line, copyright and an OK button.
#pragma once

#include <string>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/Line.h"
#include "Platform/Forms/PictureBox.h"

namespace qorlib {

class frmAbout : public forms::Form {
 public:
  frmAbout();
  std::string typeName() const override { return "frmAbout"; }

  // Fills the box and shows it modally; returns when the user has closed it. A
  // version text whose number does not fit a 16-bit integer raises 6.
  void ShowForm(rt::Object* ic, const std::string& strAppTitle, const std::string& strMajor,
                const std::string& strMinor, const std::string& strRevision, const std::string& strCopyright);

  // "Version 5.00.00 #3": the major number, the two groups of the minor number and the revision.
  static std::string versionLine(const std::string& strMajor, const std::string& strMinor,
                                 const std::string& strRevision);

 private:
  forms::PictureBox& picIcon;
  forms::Label& lblTitle;
  forms::Label& lblVersion;
  forms::Label& lblDisclaimer;
  forms::Line& linSeparator;
  forms::Line& linSeparatorShadow;
  forms::CommandButton& cmdOK;
};

}  // namespace qorlib

// The runner's splash screen, shown while the tree reads the capture database;
// also the About box (ShowAsAbout: without the caching warning, with an OK button).
#pragma once

#include <string>

#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Frame.h"
#include "Platform/Forms/Image.h"
#include "Platform/Forms/Label.h"

namespace zud {

class frmSplash : public forms::Form {
 public:
  frmSplash();
  std::string typeName() const override { return "frmSplash"; }

  // Shows the window modally as the About box; returns when OK closed it.
  void ShowAsAbout();
  // "Version " and the major, minor and revision numbers.
  static std::string versionText(int32_t major, int32_t minor, int32_t revision);

  forms::Frame& Frame1;
  forms::Image& imgLogo;
  forms::Label& lblProductName;
  forms::Label& lblVersion;
  forms::Label& lblPlatform;
  forms::Label& lblCompanyProduct;
  forms::Label& lblCopyright;
  forms::Label& lblWarning;
  forms::CommandButton& cmdOk;
};

}  // namespace zud

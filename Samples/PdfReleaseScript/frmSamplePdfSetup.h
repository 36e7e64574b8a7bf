// The sample script's setup form: the pack's frame with three tabs. "Release"
// switches PDF release on and chooses the engine, and holds the links grid of the
// script's own fields; "Conversion Server" holds the version-2 panel, "Workgroup
// Hub" the version-3 panel. The chosen engine's panel is enabled and saves the
// settings; the frame runs the save protocol (OK, Apply, Cancel, the close box).
#pragma once

#include "Common/QORContainer/QORContainer.h"
#include "Common/QORLinksCtl/QORLinks.h"
#include "Common/QORPDFCtl/QORPdfCtl4.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/OptionButton.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"

namespace samplepdf {

// The prefix under which the links grid keeps the script's own links.
inline constexpr const char* kLinksPrefix = "SamplePdf";

class frmSamplePdfSetup : public forms::Form {
 public:
  frmSamplePdfSetup();
  std::string typeName() const override { return "frmSamplePdfSetup"; }

  // Fills the form from the setup (the frame's Init).
  void Load(orvane::ReleaseSetupData& setup);
  // Loads the setup and shows the form modally; true when a save committed it.
  bool Edit(orvane::ReleaseSetupData& setup);

  forms::UserControl& QORContainer1;
  forms::TabbedDialog& SSTab1;
  forms::CheckBox& chkEnabled;
  forms::OptionButton& optLocal;
  forms::OptionButton& optHub;
  forms::UserControl& QORLinks1;
  forms::UserControl& QORPdf1;
  forms::UserControl& QORPdf31;

  // The frame's events (QORContainer1_...).
  void ResourcesLoad();
  void SettingsFill();
  void SettingsVerify(bool& bCancel);
  void SettingsSave();
  void FrameError(int32_t lError, const std::string& strError, const std::string& strSource);

 private:
  class FrameSink;
  void applyEngine();
  void changed();
  // A panel loads the setup when its engine is first chosen, so that it checks its
  // own settings (the version-3 panel its hub) only for the engine in use.
  void readyLocalPanel();
  void readyHubPanel();
  // The hub panel's image type and wait-for-status, which the form keeps itself.
  void giveHubHostValues();
  void storeSwitchedOff();

  rt::Ref<qorcntnr::_QORContainer> frame_;
  rt::Ref<qorlinks::_QORLinks> links_;
  rt::Ref<qorpdfctl::_QORPdf> pdf2_;
  rt::Ref<qorpdfctl::_QORPdf3> pdf3_;
  rt::Ref<orvane::ReleaseSetupData> setup_;
  bool filling_ = false;
  bool localReady_ = false;
  bool hubReady_ = false;
  int32_t hubImageType_ = 0;
  bool saved_ = false;
};

}  // namespace samplepdf

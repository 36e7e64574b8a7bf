// The version-2 settings panel QORPdf: the PDF settings of a document class for the
// local conversion server. Its lists carry the settings' enumeration numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/QORPDFCtl/PdfPanel.h"

namespace qorpdfctl {

class QORPdf final : public PanelProtocol<QORPdf, _QORPdf> {
 public:
  QORPdf();
  std::string typeName() const override { return "QORPdf"; }

  // ---- _QORPdf (the members both panels answer alike are PanelProtocol's) ----
  void put_Enabled(bool value) override;
  void Init(orvane::ReleaseSetupData* rd) override;
  int32_t Validate() override;

  // The late-bound members.
  static const rt::DispatchMap<QORPdf>& panelMembers();

 private:
  // ---- PdfPanel ----
  void refresh() override;
  forms::Control* focusFor(int32_t number) override;

  void layout();
  void LoadCaptionsAndLists();
  // Selects the item carrying `number`; false when none does (the first is selected).
  bool FillCombo(forms::ComboBox& list, int32_t number);
  // A setup last saved for another engine: the version-2 settings it does not hold
  // start from their defaults.
  void takeOverOtherEngine();

  forms::Frame* fraOutputFormatType = nullptr;
  forms::ComboBox* cmbOutputFormatType = nullptr;
  forms::Frame* fraLanguage = nullptr;
  forms::ComboBox* cmbLanguage = nullptr;
  forms::Frame* fraAccuracy = nullptr;
  forms::ComboBox* cmbAccuracy = nullptr;
  forms::Frame* fraConfidenceThreshold = nullptr;
  forms::Frame* fraOrientation = nullptr;
  forms::CheckBox* chkRotate0 = nullptr;
  forms::CheckBox* chkRotate90 = nullptr;
  forms::CheckBox* chkRotate180 = nullptr;
  forms::CheckBox* chkRotate270 = nullptr;
  forms::Frame* fraSuspectRegions = nullptr;
  forms::CheckBox* chkMixedCases = nullptr;
};

}  // namespace qorpdfctl

// The version-2 settings panel QORPdf: the PDF settings of a document class for the
// local conversion server. Its lists carry the settings' enumeration numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/QORPDFCtl/PdfPanel.h"

namespace qorpdfctl {

class QORPdf final : public PdfPanel, public _QORPdf {
 public:
  QORPdf();
  std::string typeName() const override { return "QORPdf"; }

  // ---- _QORPdf ----
  void put_Enabled(bool value) override;
  bool get_Enabled() override { return front_->get_Enabled(); }
  void Init(orvane::ReleaseSetupData* rd) override;
  int32_t Validate() override;
  std::string get_ValidateError() override { return validateMessage_; }
  void SetValidateFocus() override { setValidateFocus(); }
  void Apply(orvane::ReleaseSetupData* rd) override;
  void RestoreDefaults() override;
  void ShowAboutBox() override { showAboutBox(); }

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

 private:
  // ---- PdfPanel ----
  void refresh() override;
  void setEnabledState(bool b) override { put_Enabled(b); }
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

// The version-3 settings panel QORPdf3: the PDF settings of a document class for the
// workgroup hub engine. QORPdf3.cpp holds its controls, captions, lists, handlers and
// settings protocol; QORPdf3Hub.cpp the hub lookup of workflows and dictionaries
// through the Notifier, the registered host elements and the browse buttons.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Common/QORPDFCtl/PdfPanel.h"
#include "Notifier/CaptureNotifier.h"

namespace qorpdfctl {

class QORPdf3 final : public PanelProtocol<QORPdf3, _QORPdf3> {
 public:
  QORPdf3();
  ~QORPdf3() override;
  std::string typeName() const override { return "QORPdf3"; }

  // ---- _QORPdf3 (the members both panels answer alike are PanelProtocol's) ----
  void put_Enabled(bool value) override;
  void put_WorkgroupHub(const std::string& value) override;
  std::string get_WorkgroupHub() override;
  void put_WatchedFolder(const std::string& value) override;
  std::string get_WatchedFolder() override;
  void put_PDFOutputFolder(const std::string& value) override { outputFolder_ = value; }
  std::string get_PDFOutputFolder() override { return outputFolder_; }
  void put_PDFOutputMachine(const std::string& value) override { outputMachine_ = value; }
  std::string get_PDFOutputMachine() override { return outputMachine_; }
  void put_PDFWaitForStatus(bool value) override { waitForStatus_ = value; }
  bool get_PDFWaitForStatus() override { return waitForStatus_; }
  void put_PDFDeleteHungDoc(bool value) override { deleteHungDoc_ = value; }
  bool get_PDFDeleteHungDoc() override { return deleteHungDoc_; }
  void put_PDFInputImageType(int32_t value) override { inputImageType_ = value; }
  int32_t get_PDFInputImageType() override { return inputImageType_; }
  void Init(orvane::ReleaseSetupData* rd) override;
  int32_t Validate() override;
  void DisableElementDuringHubSearch(rt::Variant& oUIElement) override;

  // The late-bound members.
  static const rt::DispatchMap<QORPdf3>& panelMembers();

  // The status of the latest Notifier call of a hub lookup.
  int32_t lastNotifierStatus() const { return lastStatus_; }

 private:
  // ---- PdfPanel ----
  void refresh() override;
  forms::Control* focusFor(int32_t number) override;
  forms::Control* focusInstead(forms::Control& target) override;

  // ---- Captions, lists and handlers (QORPdf3.cpp) ----
  void LoadCaptionsAndLists();
  void layout();
  void wire();
  void cmbPageContent_Click();
  void copyControls();
  bool imageOnlyShown() const;

  // ---- The hub (QORPdf3Hub.cpp) ----
  void txtWorkgroupHub_Change();
  void refreshHubLists();
  // One list of the hub into its combo box, through the Notifier's `lister`; false
  // (and the placeholder shown) when the Notifier could not list it.
  using HubLister = void (notifier::ICaptureNotifier::*)(std::optional<std::string>&, int32_t&);
  bool fillHubList(forms::ComboBox& list, HubLister lister);
  void FillComboFromList(forms::ComboBox& list, const std::string& hubList);
  void SelectComboText(forms::ComboBox& list, const std::string& text);
  void showPlaceholders();
  void DisableHubSearchElements();
  void RestoreHubSearchElements();
  void browse(forms::CommandButton& button, forms::TextBox& box, int32_t titleId);

  // ---- Constituents ----
  forms::Frame* fraOutputFormatType = nullptr;
  forms::ComboBox* cmbPageContent = nullptr;
  forms::Frame* fraLanguage = nullptr;
  forms::ComboBox* cmbLanguage = nullptr;
  forms::Frame* fraDictionaries = nullptr;
  forms::ComboBox* cmbDictionary = nullptr;
  forms::Frame* fraLocationOfWorkgroupHub = nullptr;
  forms::TextBox* txtWorkgroupHub = nullptr;
  forms::CommandButton* cmdBrowseHub = nullptr;
  forms::Frame* fraWatchedFolder = nullptr;
  forms::CommandButton* cmdBrowseWatch = nullptr;
  forms::TextBox* txtWatchedFolder = nullptr;
  forms::Frame* fraWorkflows = nullptr;
  forms::ComboBox* cmbWorkflow = nullptr;
  forms::Frame* fraSuspectRegions = nullptr;
  forms::CheckBox* chkMixedAlphaNumeric = nullptr;
  forms::CheckBox* chkNumericOnly = nullptr;
  forms::Frame* fraAdvanced = nullptr;
  forms::CheckBox* chkCreateThumbnails = nullptr;
  forms::CheckBox* chkEmbedFonts = nullptr;
  forms::CheckBox* chkEnableLinks = nullptr;
  forms::CheckBox* chkEnableStructure = nullptr;
  forms::CheckBox* chkAutoPageRotation = nullptr;

  // ---- State ----
  rt::Ref<notifier::ICaptureNotifier> notifier_;
  int32_t lastStatus_ = 0;
  std::string outputFolder_, outputMachine_;
  bool waitForStatus_ = false, deleteHungDoc_ = false;
  int32_t inputImageType_ = 0;
  std::vector<rt::Variant> registered_;
  std::vector<int> savedStates_;
  // Lookups in progress: one entered again through the message loop leaves the
  // registered elements to the outer one.
  int lookupDepth_ = 0;
  forms::Control* lastControl_ = nullptr;
};

}  // namespace qorpdfctl

// The version-3 panel: its contained controls as designed, captions and list items,
// the control handlers (which report a change, the page-content rule), the settings
// protocol and the late-bound interface.
#include "Common/QORPDFCtl/QORPdf3.h"

#include "Common/QORPDFCtl/QORPdfCtl4Strings.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorpdfctl {
namespace {

constexpr const char* kImageOnly = "Image Only";
constexpr const char* kImageOnlyWorkflow = "PDF Image Only";

// The four page contents and the sixteen OCR languages with their item numbers.
constexpr int32_t kPageContentNumbers[] = {1, 3, 2, 4};
constexpr int32_t kLanguageNumbers[] = {1, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// An error passed on with the failing step: "<description> line: <n>" for Init,
// "Line# <n> Desc: <description>" for the property puts.
[[noreturn]] void rethrowWithLine(const rt::Error& e, const std::string& description) {
  throw rt::Error(e.number(), e.source(), description, e.helpFile(), e.helpContext());
}

}  // namespace

QORPdf3::QORPdf3() : PanelProtocol("3") {
  // The design: constituents in their nesting, placeholders for the captions.
  picABoutBoxIcon = &add<forms::PictureBox>("picABoutBoxIcon");
  fraPDFSettings = &add<forms::Frame>("fraPDFSettings");
  forms::Frame* settings = fraPDFSettings;
  fraOutputFormatType = &add<forms::Frame>("fraOutputFormatType", settings);
  cmbPageContent = &add<forms::ComboBox>("cmbPageContent", fraOutputFormatType);
  fraLanguage = &add<forms::Frame>("fraLanguage", settings);
  cmbLanguage = &add<forms::ComboBox>("cmbLanguage", fraLanguage);
  fraDictionaries = &add<forms::Frame>("fraDictionaries", settings);
  cmbDictionary = &add<forms::ComboBox>("cmbDictionary", fraDictionaries);
  fraSuspectRegions = &add<forms::Frame>("fraSuspectRegions", settings);
  chkLowOcrConfidence = &add<forms::CheckBox>("chkLowOcrConfidence", fraSuspectRegions);
  txtConfidenceThreshold = &add<forms::TextBox>("txtConfidenceThreshold", fraSuspectRegions);
  spnConfidenceThreshold = &add<forms::UpDown>("spnConfidenceThreshold", fraSuspectRegions);
  lblConfidenceThresholdUnit = &add<forms::Label>("lblConfidenceThresholdUnit", fraSuspectRegions);
  chkWordNotInDictionary = &add<forms::CheckBox>("chkWordNotInDictionary", fraSuspectRegions);
  chkMixedAlphaNumeric = &add<forms::CheckBox>("chkMixedAlphaNumeric", fraSuspectRegions);
  chkLowFontConfidence = &add<forms::CheckBox>("chkLowFontConfidence", fraSuspectRegions);
  chkNumericOnly = &add<forms::CheckBox>("chkNumericOnly", fraSuspectRegions);
  fraLocationOfWorkgroupHub = &add<forms::Frame>("fraLocationOfWorkgroupHub", settings);
  txtWorkgroupHub = &add<forms::TextBox>("txtWorkgroupHub", fraLocationOfWorkgroupHub);
  cmdBrowseHub = &add<forms::CommandButton>("cmdBrowseHub", fraLocationOfWorkgroupHub);
  fraWatchedFolder = &add<forms::Frame>("fraWatchedFolder", settings);
  txtWatchedFolder = &add<forms::TextBox>("txtWatchedFolder", fraWatchedFolder);
  cmdBrowseWatch = &add<forms::CommandButton>("cmdBrowseWatch", fraWatchedFolder);
  fraWorkflows = &add<forms::Frame>("fraWorkflows", settings);
  cmbWorkflow = &add<forms::ComboBox>("cmbWorkflow", fraWorkflows);
  fraAdvanced = &add<forms::Frame>("fraAdvanced", settings);
  chkCreateThumbnails = &add<forms::CheckBox>("chkCreateThumbnails", fraAdvanced);
  chkEmbedFonts = &add<forms::CheckBox>("chkEmbedFonts", fraAdvanced);
  chkEnableLinks = &add<forms::CheckBox>("chkEnableLinks", fraAdvanced);
  chkEnableStructure = &add<forms::CheckBox>("chkEnableStructure", fraAdvanced);
  chkAutoPageRotation = &add<forms::CheckBox>("chkAutoPageRotation", fraAdvanced);
  fraPDFHeaderlinks = &add<forms::Frame>("fraPDFHeaderlinks", settings);
  placeGrid(*fraPDFHeaderlinks, 120, 270, 4420, 1290, 1300, 2483);
  cmdRestoreDefaults = &add<forms::CommandButton>("cmdRestoreDefaults", settings);
  layout();
  wireCommon(true);
  wire();

  // Creation: the Notifier for the lookups, captions and lists, then PDF release on.
  notifier_ = rt::queryInterface<notifier::ICaptureNotifier>(rt::CreateObject(notifier::kProgIdCaptureNotifier));
  LoadCaptionsAndLists();
  put_Enabled(true);
}

QORPdf3::~QORPdf3() {
  // Releasing the Notifier stops its watch threads; nothing here may fail the end.
  notifier_ = nullptr;
  registered_.clear();
}

void QORPdf3::layout() {
  Move(0, 0, 7560, 5160);
  placeAboutIcon(7080, 0);
  fraPDFSettings->Move(0, 0, 7560, 5160);
  for (forms::ComboBox* c : {cmbPageContent, cmbLanguage, cmbDictionary, cmbWorkflow}) {
    c->setStyle(forms::comboStyle::DropDownList);
    c->setSorted(false);
  }
  // Left column: page content, language, dictionaries, suspect regions.
  fraOutputFormatType->Move(120, 240, 3600, 600);
  cmbPageContent->Move(120, 240, 3360, 315);
  fraLanguage->Move(120, 900, 3600, 600);
  cmbLanguage->Move(120, 240, 3360, 315);
  fraDictionaries->Move(120, 1560, 3600, 600);
  cmbDictionary->Move(120, 240, 3360, 315);
  fraSuspectRegions->Move(120, 2220, 3600, 1140);
  chkLowOcrConfidence->Move(120, 255, 2100, 255);
  txtConfidenceThreshold->Move(2280, 225, 480, 285);
  spnConfidenceThreshold->Move(2760, 225, 240, 285);
  lblConfidenceThresholdUnit->Move(3060, 270, 300, 255);
  chkWordNotInDictionary->Move(120, 555, 2100, 255);
  chkMixedAlphaNumeric->Move(120, 825, 1700, 255);
  chkLowFontConfidence->Move(2280, 555, 1260, 255);
  chkNumericOnly->Move(2280, 825, 1260, 255);
  // Right column: hub, watched folder, workflows, advanced settings.
  fraLocationOfWorkgroupHub->Move(3840, 240, 3600, 600);
  txtWorkgroupHub->Move(120, 240, 2940, 315);
  cmdBrowseHub->Move(3120, 240, 360, 315);
  fraWatchedFolder->Move(3840, 900, 3600, 600);
  txtWatchedFolder->Move(120, 240, 2940, 315);
  cmdBrowseWatch->Move(3120, 240, 360, 315);
  fraWorkflows->Move(3840, 1560, 3600, 600);
  cmbWorkflow->Move(120, 240, 3360, 315);
  fraAdvanced->Move(3840, 2220, 3600, 1140);
  chkCreateThumbnails->Move(120, 255, 1560, 255);
  chkEmbedFonts->Move(120, 555, 1560, 255);
  chkEnableLinks->Move(120, 825, 1560, 255);
  chkEnableStructure->Move(1680, 255, 1860, 255);
  chkAutoPageRotation->Move(1680, 555, 1860, 255);
  // Across the foot: the header links, the restore button beside them.
  fraPDFHeaderlinks->Move(120, 3420, 4700, 1620);
  cmdRestoreDefaults->Move(5640, 4620, 1800, 360);
  cmdBrowseHub->setCaption("...");
  cmdBrowseWatch->setCaption("...");

  // The controls the page content "Image Only" disables.
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           fraSuspectRegions, spnConfidenceThreshold, chkLowOcrConfidence, chkWordNotInDictionary,
           chkMixedAlphaNumeric, chkLowFontConfidence, chkNumericOnly, fraPDFHeaderlinks, PDFHeaderLinks,
           fraDictionaries, cmbDictionary, fraLanguage, cmbLanguage, fraAdvanced, chkCreateThumbnails, chkEmbedFonts,
           chkEnableLinks, chkEnableStructure, chkAutoPageRotation}) {
    c->setTag(kImageOnlyTag);
  }
}

void QORPdf3::wire() {
  changeOnClick({chkMixedAlphaNumeric, chkNumericOnly, chkCreateThumbnails, chkEmbedFonts, chkEnableLinks,
                 chkEnableStructure, chkAutoPageRotation});
  for (forms::ComboBox* c : {cmbPageContent, cmbLanguage, cmbDictionary, cmbWorkflow}) {
    c->Change = [this] { RaiseChange(); };
  }
  cmbLanguage->Click = [this] {
    if (cmbLanguage->Text() != front_->get_Languages()) RaiseChange();
  };
  cmbDictionary->Click = [this] {
    if (cmbDictionary->Text() != front_->get_Dictionary()) RaiseChange();
  };
  cmbWorkflow->Click = [this] {
    if (cmbWorkflow->Text() != front_->get_Workflow()) RaiseChange();
  };
  cmbPageContent->Click = [this] { cmbPageContent_Click(); };
  txtWatchedFolder->Change = [this] {
    if (txtWatchedFolder->Text() != front_->get_WatchedFolder()) RaiseChange();
  };
  txtWorkgroupHub->Change = [this] { txtWorkgroupHub_Change(); };
  cmdBrowseHub->Click = [this] { browse(*cmdBrowseHub, *txtWorkgroupHub, text::BrowseHubTitle); };
  cmdBrowseWatch->Click = [this] { browse(*cmdBrowseWatch, *txtWatchedFolder, text::BrowseWatchTitle); };
  chkAutoPageRotation->LostFocus = [this] { lastControl_ = chkAutoPageRotation; };
  // Shift+Tab into the panel lands on its last control.
  EnterFocus = [this] {
    if (!forms::keyboard().isDown(forms::key::Tab) || !forms::keyboard().isDown(forms::key::Shift)) return;
    try {
      (lastControl_ ? lastControl_ : chkAutoPageRotation)->SetFocus();
    } catch (const rt::Error&) {
      // The focus stays where the form put it.
    }
  };
}

void QORPdf3::LoadCaptionsAndLists() {
  const std::pair<forms::Control*, int32_t> captions[] = {
      {fraPDFSettings, text::PDFSettings},
      {fraOutputFormatType, text::PageContent},
      {fraLanguage, text::Language},
      {fraDictionaries, text::Dictionaries},
      {fraWorkflows, text::Workflows},
      {fraPDFHeaderlinks, text::DocumentInformation},
      {lblConfidenceThresholdUnit, text::ThresholdUnit},
      {fraSuspectRegions, text::SuspectRegions},
      {fraAdvanced, text::Advanced},
      {fraLocationOfWorkgroupHub, text::WorkgroupHub},
      {fraWatchedFolder, text::WatchedFolder},
      {chkLowOcrConfidence, text::LowOcrConfidence3},
      {chkLowFontConfidence, text::SuspectFont},
      {chkWordNotInDictionary, text::WordNotInDictionary},
      {chkMixedAlphaNumeric, text::MixedAlphaNumeric},
      {chkNumericOnly, text::NumericOnly},
      {chkCreateThumbnails, text::CreateThumbnails},
      {chkEmbedFonts, text::EmbedFonts},
      {chkEnableLinks, text::EnableLinks},
      {chkEnableStructure, text::EnableStructure},
      {chkAutoPageRotation, text::AutoPageRotation},
      {cmdRestoreDefaults, text::RestoreDefaults},
  };
  setCaptions(captions);
  fillList(*cmbPageContent, text::FirstPageContent, kPageContentNumbers);
  fillList(*cmbLanguage, text::FirstLanguage3, kLanguageNumbers);
  cmbPageContent->setListIndex(0);
  cmbLanguage->setListIndex(3);
}

bool QORPdf3::imageOnlyShown() const { return cmbPageContent->ListIndex() >= 0 && cmbPageContent->Text() == kImageOnly; }

void QORPdf3::cmbPageContent_Click() {
  const std::string chosen = cmbPageContent->Text();
  if (chosen != front_->get_PageContent()) {
    RaiseChange();
    front_->put_PageContent(chosen);
    put_Enabled(front_->get_Enabled());
  }
  if (chosen == kImageOnly) SelectComboText(*cmbWorkflow, kImageOnlyWorkflow);
}

// ---- Enabled ----

void QORPdf3::put_Enabled(bool value) {
  try {
    applyEnabled(value, imageOnlyShown());
  } catch (const rt::Error& e) {
    rethrowWithLine(e, "Line# 1 Desc: " + e.description());
  }
}

void QORPdf3::put_WorkgroupHub(const std::string& value) {
  try {
    txtWorkgroupHub->setText(value);
  } catch (const rt::Error& e) {
    rethrowWithLine(e, "Line# 1 Desc: " + e.description());
  }
}

std::string QORPdf3::get_WorkgroupHub() { return txtWorkgroupHub->Text(); }

void QORPdf3::put_WatchedFolder(const std::string& value) {
  try {
    txtWatchedFolder->setText(value);
  } catch (const rt::Error& e) {
    rethrowWithLine(e, "Line# 1 Desc: " + e.description());
  }
}

std::string QORPdf3::get_WatchedFolder() { return txtWatchedFolder->Text(); }

// ---- The settings protocol ----

void QORPdf3::Init(orvane::ReleaseSetupData* rd) {
  int line = 0;
  try {
    line = 1;
    setGridEnabled(true);
    line = 2;
    front_->put_DrumethVersion("3");
    line = 3;
    loadSetup(rd);
    line = 4;
    refresh();
    line = 5;
    gridInit(rd);
    loading_ = false;
  } catch (const rt::Error& e) {
    rethrowWithLine(e, e.description() + " line: " + std::to_string(line));
  }
}

void QORPdf3::refresh() {
  int line = 0;
  int32_t status = 0;
  try {
    line = 1;
    SelectComboText(*cmbPageContent, front_->get_PageContent());
    SelectComboText(*cmbLanguage, front_->get_Languages());
    if (front_->get_Languages().empty()) cmbLanguage->setListIndex(3);
    line = 2;
    showThreshold();
    line = 3;
    chkLowOcrConfidence->setValue(checkOf(front_->get_LowOCRConfidence()));
    chkLowFontConfidence->setValue(checkOf(front_->get_LowFontConfidence()));
    chkMixedAlphaNumeric->setValue(checkOf(front_->get_MixedAlphaNumeric()));
    chkWordNotInDictionary->setValue(checkOf(front_->get_WordNotInDictionary()));
    chkNumericOnly->setValue(checkOf(front_->get_NumericOnly()));
    chkCreateThumbnails->setValue(checkOf(front_->get_CreateThumbnails()));
    chkEmbedFonts->setValue(checkOf(front_->get_EmbedFonts()));
    chkEnableLinks->setValue(checkOf(front_->get_EnableLinks()));
    chkEnableStructure->setValue(checkOf(front_->get_EnableStructure()));
    chkAutoPageRotation->setValue(checkOf(front_->get_AutoPageRotate()));
    line = 4;
    txtWorkgroupHub->setText(front_->get_WorkgroupHub());
    txtWatchedFolder->setText(front_->get_WatchedFolder());
    line = 5;
    inputImageType_ = front_->get_InputImageType();
    deleteHungDoc_ = front_->get_DeleteHungDoc();
    waitForStatus_ = front_->get_WaitForPDFStatus();
    outputFolder_ = front_->get_OutputFolder();
    outputMachine_ = front_->get_OutputMachine();
    line = 6;
    refreshHubLists();
    line = 7;
    fillHeaderRows();
  } catch (const rt::Error& e) {
    notifier_->NotifierUninitialize(status);
    lastStatus_ = status;
    throw rt::Error(e.number(), "QORPDF3.Refresh", "Line #: " + std::to_string(line) + "; " + e.description(),
                    e.helpFile(), e.helpContext());
  }
  notifier_->NotifierUninitialize(status);
  lastStatus_ = status;
}

void QORPdf3::copyControls() {
  front_->put_PageContent(cmbPageContent->Text());
  front_->put_Languages(cmbLanguage->Text());
  // The placeholder marks an empty list: it is never stored as a dictionary.
  const std::string dictionary = cmbDictionary->Text();
  front_->put_Dictionary(dictionary == strings().load(text::HubPlaceholder) ? std::string() : dictionary);
  front_->put_Workflow(cmbWorkflow->Text());
  storeThreshold();
  front_->put_LowOCRConfidence(isChecked(*chkLowOcrConfidence));
  front_->put_WordNotInDictionary(isChecked(*chkWordNotInDictionary));
  front_->put_MixedAlphaNumeric(isChecked(*chkMixedAlphaNumeric));
  front_->put_LowFontConfidence(isChecked(*chkLowFontConfidence));
  front_->put_NumericOnly(isChecked(*chkNumericOnly));
  front_->put_CreateThumbnails(isChecked(*chkCreateThumbnails));
  front_->put_EmbedFonts(isChecked(*chkEmbedFonts));
  front_->put_EnableLinks(isChecked(*chkEnableLinks));
  front_->put_EnableStructure(isChecked(*chkEnableStructure));
  front_->put_AutoPageRotate(isChecked(*chkAutoPageRotation));
  front_->put_WorkgroupHub(txtWorkgroupHub->Text());
  front_->put_WatchedFolder(txtWatchedFolder->Text());
  front_->put_OutputFolder(outputFolder_);
  front_->put_OutputMachine(outputMachine_);
  front_->put_WaitForPDFStatus(waitForStatus_);
  front_->put_DeleteHungDoc(deleteHungDoc_);
  front_->put_InputImageType(inputImageType_);
}

int32_t QORPdf3::Validate() {
  return validateWith([this] { copyControls(); });
}

forms::Control* QORPdf3::focusFor(int32_t number) {
  using namespace pdfserv;
  switch (number) {
    case QOR_ERR_LANGUAGE: return cmbLanguage;
    case QOR_ERR_PAGE_CONTENT: return cmbPageContent;
    case QOR_ERR_DICTIONARIES: return cmbDictionary;
    // The switches behind these numbers are the panel's check boxes.
    case QOR_ERR_OCR_CONFIDENCE: return chkLowOcrConfidence;
    case QOR_ERR_SUSPECT_FONT: return chkLowFontConfidence;
    case QOR_ERR_MIXED_ALPHA_NUM: return chkMixedAlphaNumeric;
    case QOR_ERR_NUM_ONLY: return chkNumericOnly;
    case QOR_ERR_CREATE_THUMB: return chkCreateThumbnails;
    case QOR_ERR_EMBED_FONT: return chkEmbedFonts;
    case QOR_ERR_ENABLE_LINK: return chkEnableLinks;
    case QOR_ERR_ENABLE_STRUCT: return chkEnableStructure;
    case QOR_ERR_AUTO_PAGE_ROTATE: return chkAutoPageRotation;
    case QOR_ERR_WORKGROUP_HUB: return txtWorkgroupHub;
    case QOR_ERR_WATCH_FOLDER: return txtWatchedFolder;
    // The output folder and the input image type have no control on the panel.
    case QOR_ERR_OUTPUT_FOLDER: return cmbPageContent;
    case QOR_ERR_WORKFLOW:
    case QOR_ERR_PDF_IMAGE_ONLY: return cmbWorkflow;
    case QOR_ERR_PDF_BAD_IMAGE_FORMAT: return cmbPageContent;
    default: return sharedFocusFor(number);
  }
}

forms::Control* QORPdf3::focusInstead(forms::Control& target) {
  // A setting the page content "Image Only" disabled is changed through the page content.
  if (target.Tag() == kImageOnlyTag && imageOnlyShown()) return cmbPageContent;
  return &target;
}

void QORPdf3::DisableElementDuringHubSearch(rt::Variant& oUIElement) {
  try {
    registered_.push_back(oUIElement.deref());
  } catch (...) {
    // Registering never fails towards the host.
  }
}

// ---- Late binding ----

const rt::DispatchMap<QORPdf3>& QORPdf3::panelMembers() {
  using V = std::vector<rt::Variant>;
  static const rt::DispatchMap<QORPdf3> map = [] {
    rt::DispatchMap<QORPdf3> m;
    addProtocolMembers(m, ProtocolIds{dispid3::Enabled, dispid3::Init, dispid3::Validate, dispid3::ValidateError,
                                      dispid3::SetValidateFocus, dispid3::Apply, dispid3::RestoreDefaults,
                                      dispid3::ShowAboutBox});
    m.property(
        "WorkgroupHub", dispid3::WorkgroupHub, [](QORPdf3& o, V&) { return rt::Variant(o.get_WorkgroupHub()); },
        [](QORPdf3& o, V&, const rt::Variant& v) { o.put_WorkgroupHub(rt::CStr(v)); });
    m.property(
        "WatchedFolder", dispid3::WatchedFolder, [](QORPdf3& o, V&) { return rt::Variant(o.get_WatchedFolder()); },
        [](QORPdf3& o, V&, const rt::Variant& v) { o.put_WatchedFolder(rt::CStr(v)); });
    m.property(
        "PDFOutputFolder", dispid3::PDFOutputFolder,
        [](QORPdf3& o, V&) { return rt::Variant(o.get_PDFOutputFolder()); },
        [](QORPdf3& o, V&, const rt::Variant& v) { o.put_PDFOutputFolder(rt::CStr(v)); });
    m.property(
        "PDFOutputMachine", dispid3::PDFOutputMachine,
        [](QORPdf3& o, V&) { return rt::Variant(o.get_PDFOutputMachine()); },
        [](QORPdf3& o, V&, const rt::Variant& v) { o.put_PDFOutputMachine(rt::CStr(v)); });
    m.property(
        "PDFWaitForStatus", dispid3::PDFWaitForStatus,
        [](QORPdf3& o, V&) { return rt::Variant(o.get_PDFWaitForStatus()); },
        [](QORPdf3& o, V&, const rt::Variant& v) { o.put_PDFWaitForStatus(rt::CBool(v)); });
    m.property(
        "PDFDeleteHungDoc", dispid3::PDFDeleteHungDoc,
        [](QORPdf3& o, V&) { return rt::Variant(o.get_PDFDeleteHungDoc()); },
        [](QORPdf3& o, V&, const rt::Variant& v) { o.put_PDFDeleteHungDoc(rt::CBool(v)); });
    m.property(
        "PDFInputImageType", dispid3::PDFInputImageType,
        [](QORPdf3& o, V&) { return rt::Variant(o.get_PDFInputImageType()); },
        [](QORPdf3& o, V&, const rt::Variant& v) { o.put_PDFInputImageType(rt::CLng(v)); });
    m.method("DisableElementDuringHubSearch", dispid3::DisableElementDuringHubSearch, [](QORPdf3& o, V& a) {
      rt::Variant element = a.empty() ? rt::Variant() : a[0];
      o.DisableElementDuringHubSearch(element);
      return rt::Variant();
    });
    return m;
  }();
  return map;
}

}  // namespace qorpdfctl

// The version-2 panel: its contained controls as designed, captions and list items,
// handlers, the settings protocol and the late-bound interface.
#include "Common/QORPDFCtl/QORPdf.h"

#include "Common/QORPDFCtl/QORPdfCtl4Strings.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"

namespace qorpdfctl {
namespace {

constexpr int32_t kOutputFormats[] = {1, 2, 3};
constexpr int32_t kLanguages[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int32_t kAccuracies[] = {1, 2, 4, 8, 16};

}  // namespace

QORPdf::QORPdf() : PanelProtocol("2") {
  fraPDFSettings = &add<forms::Frame>("fraPDFSettings");
  forms::Frame* settings = fraPDFSettings;
  fraOutputFormatType = &add<forms::Frame>("fraOutputFormatType", settings);
  cmbOutputFormatType = &add<forms::ComboBox>("cmbOutputFormatType", fraOutputFormatType);
  fraLanguage = &add<forms::Frame>("fraLanguage", settings);
  cmbLanguage = &add<forms::ComboBox>("cmbLanguage", fraLanguage);
  fraAccuracy = &add<forms::Frame>("fraAccuracy", settings);
  cmbAccuracy = &add<forms::ComboBox>("cmbAccuracy", fraAccuracy);
  fraConfidenceThreshold = &add<forms::Frame>("fraConfidenceThreshold", settings);
  txtConfidenceThreshold = &add<forms::TextBox>("txtConfidenceThreshold", fraConfidenceThreshold);
  spnConfidenceThreshold = &add<forms::UpDown>("spnConfidenceThreshold", fraConfidenceThreshold);
  lblConfidenceThresholdUnit = &add<forms::Label>("lblConfidenceThresholdUnit", fraConfidenceThreshold);
  fraSuspectRegions = &add<forms::Frame>("fraSuspectRegions", settings);
  chkLowOcrConfidence = &add<forms::CheckBox>("chkLowOcrConfidence", fraSuspectRegions);
  chkWordNotInDictionary = &add<forms::CheckBox>("chkWordNotInDictionary", fraSuspectRegions);
  chkMixedCases = &add<forms::CheckBox>("chkMixedCases", fraSuspectRegions);
  chkLowFontConfidence = &add<forms::CheckBox>("chkLowFontConfidence", fraSuspectRegions);
  fraOrientation = &add<forms::Frame>("fraOrientation", settings);
  picABoutBoxIcon = &add<forms::PictureBox>("picABoutBoxIcon", fraOrientation);
  chkRotate0 = &add<forms::CheckBox>("chkRotate0", fraOrientation);
  chkRotate90 = &add<forms::CheckBox>("chkRotate90", fraOrientation);
  chkRotate180 = &add<forms::CheckBox>("chkRotate180", fraOrientation);
  chkRotate270 = &add<forms::CheckBox>("chkRotate270", fraOrientation);
  fraPDFHeaderlinks = &add<forms::Frame>("fraPDFHeaderlinks", settings);
  placeGrid(*fraPDFHeaderlinks, 120, 270, 4600, 1290, 1200, 2823);
  cmdRestoreDefaults = &add<forms::CommandButton>("cmdRestoreDefaults", settings);
  layout();
  wireCommon(false);
  changeOnClick({chkMixedCases, chkRotate0, chkRotate90, chkRotate180, chkRotate270});
  const std::pair<forms::ComboBox*, int32_t (pdfserv::_clsQORPdfFront::*)()> lists[] = {
      {cmbOutputFormatType, &pdfserv::_clsQORPdfFront::get_OutputFormatType},
      {cmbLanguage, &pdfserv::_clsQORPdfFront::get_Language},
      {cmbAccuracy, &pdfserv::_clsQORPdfFront::get_Accuracy},
  };
  for (const auto& [list, setting] : lists) {
    forms::ComboBox* l = list;
    auto get = setting;
    l->Click = [this, l, get] {
      if (l->ItemData(l->ListIndex()) != ((*front_).*get)()) RaiseChange();
    };
    l->Change = [this] { RaiseChange(); };
  }
  LoadCaptionsAndLists();
}

void QORPdf::layout() {
  Move(0, 0, 7560, 4740);
  fraPDFSettings->Move(0, 0, 7560, 4740);
  for (forms::ComboBox* c : {cmbOutputFormatType, cmbLanguage, cmbAccuracy}) {
    c->setStyle(forms::comboStyle::DropDownList);
    c->setSorted(false);
  }
  // Left column: the three lists and the threshold.
  fraOutputFormatType->Move(120, 240, 3600, 600);
  cmbOutputFormatType->Move(120, 240, 3360, 315);
  fraLanguage->Move(120, 900, 3600, 600);
  cmbLanguage->Move(120, 240, 3360, 315);
  fraAccuracy->Move(120, 1560, 3600, 600);
  cmbAccuracy->Move(120, 240, 3360, 315);
  fraConfidenceThreshold->Move(120, 2220, 3600, 600);
  txtConfidenceThreshold->Move(120, 225, 480, 315);
  spnConfidenceThreshold->Move(600, 225, 240, 315);
  lblConfidenceThresholdUnit->Move(900, 270, 300, 255);
  // Right column: suspect regions and orientation.
  fraSuspectRegions->Move(3840, 240, 3600, 1260);
  chkLowOcrConfidence->Move(120, 255, 3300, 255);
  chkWordNotInDictionary->Move(120, 495, 3300, 255);
  chkMixedCases->Move(120, 735, 3300, 255);
  chkLowFontConfidence->Move(120, 975, 3300, 255);
  fraOrientation->Move(3840, 1560, 3600, 1260);
  placeAboutIcon(3000, 255);
  chkRotate0->Move(120, 255, 1500, 255);
  chkRotate90->Move(120, 495, 1500, 255);
  chkRotate180->Move(120, 735, 1500, 255);
  chkRotate270->Move(120, 975, 1500, 255);
  // Across the foot: the header links, the restore button beside them.
  fraPDFHeaderlinks->Move(120, 2940, 4900, 1620);
  cmdRestoreDefaults->Move(5640, 4200, 1800, 360);
}

void QORPdf::LoadCaptionsAndLists() {
  const std::pair<forms::Control*, int32_t> captions[] = {
      {fraPDFSettings, text::PDFSettings},
      {fraOutputFormatType, text::OutputFormatType},
      {fraLanguage, text::Language},
      {fraAccuracy, text::Accuracy},
      {fraConfidenceThreshold, text::ConfidenceThreshold},
      {fraPDFHeaderlinks, text::HeaderLinks},
      {lblConfidenceThresholdUnit, text::ThresholdUnit},
      {fraSuspectRegions, text::SuspectRegions},
      {chkLowOcrConfidence, text::LowOcrConfidence2},
      {chkWordNotInDictionary, text::WordNotInDictionary},
      {chkMixedCases, text::MixedCase},
      {chkLowFontConfidence, text::LowFontConfidence2},
      {fraOrientation, text::Orientation},
      {chkRotate0, text::Rotate0},
      {chkRotate90, text::Rotate90},
      {chkRotate180, text::Rotate180},
      {chkRotate270, text::Rotate270},
      {cmdRestoreDefaults, text::RestoreDefaults},
  };
  setCaptions(captions);
  fillList(*cmbOutputFormatType, text::FirstOutputFormat, kOutputFormats);
  fillList(*cmbLanguage, text::FirstLanguage2, kLanguages);
  fillList(*cmbAccuracy, text::FirstAccuracy, kAccuracies);
}

// ---- Enabled ----

void QORPdf::put_Enabled(bool value) { applyEnabled(value, false); }

// ---- The settings protocol ----

void QORPdf::Init(orvane::ReleaseSetupData* rd) {
  setGridEnabled(true);
  loadSetup(rd);
  if (front_->get_DrumethVersion() != "2") takeOverOtherEngine();
  refresh();
  gridInit(rd);
  loading_ = false;
}

void QORPdf::takeOverOtherEngine() {
  front_->put_OutputFormatType(2);
  front_->put_Language(1);
  front_->put_Accuracy(4);
  front_->put_MixedCase(false);
  front_->put_Orientation0(true);
  front_->put_Orientation90(false);
  front_->put_Orientation180(false);
  front_->put_Orientation270(false);
  textError().show(-1, strings().load(text::OtherEngineSettings), panelSource("Init()"));
}

bool QORPdf::FillCombo(forms::ComboBox& list, int32_t number) {
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    if (list.ItemData(i) == number) {
      list.setListIndex(i);
      return true;
    }
  }
  if (list.ListCount() > 0) list.setListIndex(0);
  return false;
}

void QORPdf::refresh() {
  // Stored numbers the lists do not know are reported once for the whole refresh.
  bool known = FillCombo(*cmbOutputFormatType, front_->get_OutputFormatType());
  known = FillCombo(*cmbLanguage, front_->get_Language()) && known;
  known = FillCombo(*cmbAccuracy, front_->get_Accuracy()) && known;
  if (!known) textError().show(-1, strings().load(text::InternalError), panelSource("FillCombo()"));
  showThreshold();
  chkLowOcrConfidence->setValue(checkOf(front_->get_LowOCRConfidence()));
  chkWordNotInDictionary->setValue(checkOf(front_->get_WordNotInDictionary()));
  chkMixedCases->setValue(checkOf(front_->get_MixedCase()));
  chkLowFontConfidence->setValue(checkOf(front_->get_LowFontConfidence()));
  chkRotate0->setValue(checkOf(front_->get_Orientation0()));
  chkRotate90->setValue(checkOf(front_->get_Orientation90()));
  chkRotate180->setValue(checkOf(front_->get_Orientation180()));
  chkRotate270->setValue(checkOf(front_->get_Orientation270()));
  fillHeaderRows();
}

int32_t QORPdf::Validate() {
  return validateWith([this] {
    front_->put_OutputFormatType(cmbOutputFormatType->ItemData(cmbOutputFormatType->ListIndex()));
    front_->put_Language(cmbLanguage->ItemData(cmbLanguage->ListIndex()));
    front_->put_Accuracy(cmbAccuracy->ItemData(cmbAccuracy->ListIndex()));
    storeThreshold();
    front_->put_LowOCRConfidence(isChecked(*chkLowOcrConfidence));
    front_->put_WordNotInDictionary(isChecked(*chkWordNotInDictionary));
    front_->put_MixedCase(isChecked(*chkMixedCases));
    front_->put_LowFontConfidence(isChecked(*chkLowFontConfidence));
    front_->put_Orientation0(isChecked(*chkRotate0));
    front_->put_Orientation90(isChecked(*chkRotate90));
    front_->put_Orientation180(isChecked(*chkRotate180));
    front_->put_Orientation270(isChecked(*chkRotate270));
  });
}

forms::Control* QORPdf::focusFor(int32_t number) {
  using namespace pdfserv;
  switch (number) {
    case QOR_ERR_OUTPUT_FORMAT: return cmbOutputFormatType;
    case QOR_ERR_LANGUAGE: return cmbLanguage;
    case QOR_ERR_ACCURACY: return cmbAccuracy;
    case QOR_ERR_MIXED_CASE: return chkMixedCases;
    case QOR_ERR_NO_ORIENTATION: return chkRotate0;
    default: return sharedFocusFor(number);
  }
}

// ---- Late binding ----

const rt::DispatchMap<QORPdf>& QORPdf::panelMembers() {
  static const rt::DispatchMap<QORPdf> map = [] {
    rt::DispatchMap<QORPdf> m;
    addProtocolMembers(m, ProtocolIds{dispid2::Enabled, dispid2::Init, dispid2::Validate, dispid2::ValidateError,
                                      dispid2::SetValidateFocus, dispid2::Apply, dispid2::RestoreDefaults,
                                      dispid2::ShowAboutBox});
    return m;
  }();
  return map;
}

}  // namespace qorpdfctl

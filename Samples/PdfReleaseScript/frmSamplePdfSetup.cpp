#include "Samples/PdfReleaseScript/frmSamplePdfSetup.h"

#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace samplepdf {
namespace {

constexpr int16_t kTabRelease = 0;
constexpr int16_t kTabLocal = 1;
constexpr int16_t kTabHub = 2;

template <class T>
rt::Ref<T> interfaceOf(forms::UserControl& control) {
  return rt::queryInterface<T>(rt::Ref<rt::Object>(&control));
}

forms::UserControl& sitePanel(forms::Form& form, const char* progId, const char* name, forms::Control* tabs, int16_t tab) {
  forms::UserControl& c = forms::siteUserControl(form, progId, name, nullptr, tabs);
  c.setTabPage(tab);
  c.Move(100, 400, 7560, 5160);  // the panels' own design size
  return c;
}

// The output folder of the hub's workflow that watches `watched`, where the hub puts
// the PDFs of the jobs dropped there; empty when no workflow of the hub watches it.
std::string hubOutputFolder(const std::string& hub, const std::string& watched) {
  if (hub.empty() || watched.empty()) return {};
  const std::string workflows = sys::joinPath(hub, folvex::hub::kWorkflowsFolder);
  const std::string wanted = sys::lexicallyNormal(watched);
  try {
    for (const sys::DirEntry& entry : sys::listFolder(workflows)) {
      if (!entry.isFolder() || !sys::isPlainName(entry.name)) continue;
      const std::string dir = sys::joinPath(workflows, entry.name);
      if (sys::lexicallyNormal(folvex::hub::workflowFolderSetting(dir, folvex::hub::kWatchedKey)) == wanted)
        return sys::lexicallyNormal(folvex::hub::workflowFolderSetting(dir, folvex::hub::kOutputKey));
    }
  } catch (const rt::Error&) {
    // An unreadable hub has no workflow to name; the panel's check then says so.
  }
  return {};
}

}  // namespace

// The frame's events reach the form's handlers.
class frmSamplePdfSetup::FrameSink : public qorcntnr::__QORContainer {
 public:
  explicit FrameSink(frmSamplePdfSetup& form) : form_(form) {}
  void ResourcesLoad() override { form_.ResourcesLoad(); }
  void SettingsNew() override { form_.SettingsFill(); }
  void SettingsFill() override { form_.SettingsFill(); }
  void SettingsVerify(bool& bCancel) override { form_.SettingsVerify(bCancel); }
  void SettingsSave(bool&) override { form_.SettingsSave(); }
  void Unload(bool&, bool) override { form_.Hide(); }
  void Error(int32_t lError, const std::string& strError, const std::string& strSource, int32_t) override {
    form_.FrameError(lError, strError, strSource);
  }

 private:
  frmSamplePdfSetup& form_;
};

frmSamplePdfSetup::frmSamplePdfSetup()
    : QORContainer1(forms::siteUserControl(*this, qorcntnr::kProgIdQORContainer, "QORContainer1")),
      SSTab1(add<forms::TabbedDialog>("SSTab1", &QORContainer1)),
      chkEnabled(add<forms::CheckBox>("chkEnabled", &SSTab1)),
      optLocal(add<forms::OptionButton>("optLocal", &SSTab1)),
      optHub(add<forms::OptionButton>("optHub", &SSTab1)),
      QORLinks1(forms::siteUserControl(*this, qorlinks::kProgIdQORLinks, "QORLinks1", nullptr, &SSTab1)),
      QORPdf1(sitePanel(*this, qorpdfctl::kProgIdQORPdf, "QORPdf1", &SSTab1, kTabLocal)),
      QORPdf31(sitePanel(*this, qorpdfctl::kProgIdQORPdf3, "QORPdf31", &SSTab1, kTabHub)) {
  frame_ = interfaceOf<qorcntnr::_QORContainer>(QORContainer1);
  links_ = interfaceOf<qorlinks::_QORLinks>(QORLinks1);
  pdf2_ = interfaceOf<qorpdfctl::_QORPdf>(QORPdf1);
  pdf3_ = interfaceOf<qorpdfctl::_QORPdf3>(QORPdf31);

  SSTab1.setTabs(3);
  chkEnabled.Move(240, 480, 5000, 300);
  optLocal.Move(480, 840, 5000, 300);
  optHub.Move(480, 1200, 5000, 300);
  QORLinks1.setTabPage(kTabRelease);
  QORLinks1.Move(240, 1680, 7300, 3200);
  chkEnabled.Click.connect([this] { applyEngine(); });
  optLocal.Click.connect([this] { applyEngine(); });
  optHub.Click.connect([this] { applyEngine(); });

  // Every change of a panel or the grid marks the settings changed.
  auto pdfEvents = rt::make<qorpdfctl::QORPdfEvents>();
  pdfEvents->Change = [this] { changed(); };
  interfaceOf<qorpdfctl::IQORPdfEvents>(QORPdf1)->Advise(pdfEvents);
  interfaceOf<qorpdfctl::IQORPdfEvents>(QORPdf31)->Advise(pdfEvents);
  auto linkEvents = rt::make<qorlinks::QORLinksEvents>();
  linkEvents->Change = [this] { changed(); };
  links_->Advise(linkEvents);

  frame_->put_ScriptName("Sample PDF Release Setup");
  qorcntnr::applyDesignLayout(QORContainer1);
  // The frame's design leaves the tabs 5050 twips high; the panels need 5620. The
  // frame places its button row at the foot whatever its height.
  constexpr int32_t kTaller = 600;
  SSTab1.setHeight(SSTab1.Height() + kTaller);
  QORContainer1.setHeight(QORContainer1.Height() + kTaller);
  setHeight(Height() + kTaller);
  interfaceOf<qorcntnr::IQORContainerEvents>(QORContainer1)->Advise(rt::make<FrameSink>(*this));
}

void frmSamplePdfSetup::Load(orvane::ReleaseSetupData& setup) {
  setup_ = rt::Ref<orvane::ReleaseSetupData>(&setup);
  saved_ = false;
  frame_->Init(&setup);
}

bool frmSamplePdfSetup::Edit(orvane::ReleaseSetupData& setup) {
  Load(setup);
  Show(forms::vbModal);
  return saved_;
}

void frmSamplePdfSetup::ResourcesLoad() {
  SSTab1.setTabCaption(kTabRelease, "Release");
  SSTab1.setTabCaption(kTabLocal, "Conversion Server");
  SSTab1.setTabCaption(kTabHub, "Workgroup Hub");
  chkEnabled.setCaption("Release each document as one PDF");
  optLocal.setCaption("Local conversion server (engine 2)");
  optHub.setCaption("Workgroup hub (engine 3)");
}

void frmSamplePdfSetup::SettingsFill() {
  filling_ = true;
  // The stored switch and engine decide which panel is enabled.
  auto stored = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
  stored->SetupLoad(setup_->CustomProperties().get(), setup_->Links().get(), nullptr);
  localReady_ = hubReady_ = false;
  links_->Init(setup_.get());
  links_->RemoveAll();
  links_->AutoLoad(setup_->Links().get(), kLinksPrefix);
  chkEnabled.setValue(stored->get_Enabled() ? 1 : 0);
  (stored->get_DrumethVersion() == "3" ? optHub : optLocal).setValue(true);
  filling_ = false;
  applyEngine();
  frame_->put_Dirty(false);
}

void frmSamplePdfSetup::readyLocalPanel() {
  if (localReady_) return;
  pdf2_->Init(setup_.get());
  localReady_ = true;
}

void frmSamplePdfSetup::readyHubPanel() {
  if (hubReady_) return;
  pdf3_->Init(setup_.get());
  // The image type is the host's to give and this form has no input for it: a setup
  // of another engine holds none, so the hub gets its pages as single-page images,
  // as the release exports them by default; a stored choice stays.
  hubImageType_ = pdf3_->get_PDFInputImageType();
  if (hubImageType_ < qorlib::QOR_FORMAT_PDF_SINGLE) hubImageType_ = qorlib::QOR_FORMAT_PDF_SINGLE;
  giveHubHostValues();
  hubReady_ = true;
}

// The panel's Restore Defaults copies its settings' image type and wait-for-status
// into the host values (a setup of another engine holds neither), so the form gives
// its own again before the panel checks or stores them. The release through the hub
// names no output file and must find the PDF made: it follows each job until the
// hub has ended it, so a hub setup always waits for the status.
void frmSamplePdfSetup::giveHubHostValues() {
  pdf3_->put_PDFInputImageType(hubImageType_);
  pdf3_->put_PDFWaitForStatus(true);
}

void frmSamplePdfSetup::applyEngine() {
  if (filling_) return;  // the fill ends by applying the stored choice
  const bool on = chkEnabled.Value() == 1;
  if (optHub.Value()) {
    readyHubPanel();
  } else {
    readyLocalPanel();
  }
  optLocal.setEnabled(on);
  optHub.setEnabled(on);
  pdf2_->put_Enabled(on && optLocal.Value());
  pdf3_->put_Enabled(on && optHub.Value());
  changed();
}

void frmSamplePdfSetup::changed() {
  if (!filling_) frame_->put_Dirty(true);
}

void frmSamplePdfSetup::SettingsVerify(bool& bCancel) {
  if (chkEnabled.Value() != 1) return;
  const bool hub = optHub.Value();
  // Where the hub puts the PDFs is the host's to say: the output folder of the
  // workflow that watches the chosen watched folder (a stored one stays otherwise).
  if (hub) {
    giveHubHostValues();
    const std::string output = hubOutputFolder(pdf3_->get_WorkgroupHub(), pdf3_->get_WatchedFolder());
    if (!output.empty()) pdf3_->put_PDFOutputFolder(output);
  }
  const int32_t failed = hub ? pdf3_->Validate() : pdf2_->Validate();
  if (failed == 0) return;
  sys::dialogs().messageBox(hub ? pdf3_->get_ValidateError() : pdf2_->get_ValidateError(), 48, "Sample PDF Release");
  SSTab1.setTab(hub ? kTabHub : kTabLocal);
  hub ? pdf3_->SetValidateFocus() : pdf2_->SetValidateFocus();
  bCancel = true;
}

void frmSamplePdfSetup::SettingsSave() {
  // The chosen engine's panel writes the PDF settings and the header links (it was
  // readied when its engine was chosen, and is switched off with PDF release).
  const bool on = chkEnabled.Value() == 1;
  if (on) {
    if (optHub.Value()) giveHubHostValues();
    optHub.Value() ? pdf3_->Apply(setup_.get()) : pdf2_->Apply(setup_.get());
  } else {
    storeSwitchedOff();
  }
  links_->AutoSave(setup_->Links().get(), kLinksPrefix);
  saved_ = true;
}

// PDF release off: the chosen panel stores its settings with the switch off when
// they pass its check (no check asked the person, since nothing will be released);
// otherwise only the switch changes and the stored settings stay as they were.
void frmSamplePdfSetup::storeSwitchedOff() {
  if (optHub.Value()) giveHubHostValues();
  if (optHub.Value() ? pdf3_->Validate() == 0 : pdf2_->Validate() == 0) {
    optHub.Value() ? pdf3_->Apply(setup_.get()) : pdf2_->Apply(setup_.get());
    return;
  }
  auto stored = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
  stored->SetupLoad(setup_->CustomProperties().get(), setup_->Links().get(), nullptr);
  stored->put_Enabled(false);
  stored->SetupSave(setup_->CustomProperties().get(), nullptr);
}

void frmSamplePdfSetup::FrameError(int32_t lError, const std::string& strError, const std::string& strSource) {
  sys::dialogs().messageBox("Error " + std::to_string(lError) + " (" + strSource + "): " + strError, 16,
                            "Sample PDF Release");
}

}  // namespace samplepdf

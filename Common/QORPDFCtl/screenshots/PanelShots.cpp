// The two PDF settings panels as a setup form shows them, each loaded from a sample
// release setup: the version-3 panel with the workflows and dictionaries of a sample
// hub and with the placeholder of a hub that is not there, and the version-2 panel.
#include "Common/QORLinksCtl/QORLinks.h"
#include "Common/QORPDFCtl/QORPdfCtl4.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/FolvexCapture/HubPaths.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/Forms/WindowFrame.h"
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace {

// A hub with three workflows and two dictionaries, as the hub server writes it.
std::string sampleHub() {
  const std::string folder = sys::joinPath(sys::createWorkingFolder("shots"), "HUB");
  sys::createFolder(folder);
  folvex::hub::HubPaths hub(folder);
  folvex::hub::createHubTree(hub);
  for (const char* wf : {"Searchable Invoices", "PDF Image Only", "Archive"}) {
    folvex::hub::createWorkflow(hub, {wf}, "PanelShots");
  }
  for (const char* d : {"MEDICAL.SPL", "LEGAL.SPL"}) sys::writeFile(sys::joinPath(folder, "DICTIONARIES/" + std::string(d)), "words");
  return folder;
}

// A release setup holding the settings of one engine, written by the settings object.
rt::Ref<orvane::ReleaseSetupData> sampleSetup(const char* version, const std::string& hub) {
  auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  auto facts = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
  facts->put_BatchDefName("Invoices");
  facts->put_DocClassName("Supplier Invoice");
  auto front = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
  front->put_DrumethVersion(version);
  front->RestoreDefaults();
  front->put_Enabled(true);
  front->put_ConfidenceThreshold(90);
  front->put_WordNotInDictionary(true);
  front->put_Orientation90(true);
  front->put_Accuracy(8);
  front->put_WorkgroupHub(hub);
  front->put_WatchedFolder(sys::joinPath(hub, "WORKFLOWS/Searchable Invoices/IN"));
  front->put_OutputFolder("/srv/pdf");
  front->put_InputImageType(995);
  front->put_Workflow("Searchable Invoices");
  front->put_Dictionary("MEDICAL");
  front->put_EmbedFonts(true);
  front->put_CreateThumbnails(true);
  auto title = front->get_TitleHeaderLink();
  title->put_Source("Vendor Name");
  title->put_SourceType(0);
  auto author = front->get_AuthorHeaderLink();
  author->put_Source("Accounts Payable");
  author->put_SourceType(1);
  front->SetupSave(setup->CustomProperties().get(), setup->Links().get());
  return setup;
}

void shoot(const char* progId, const rt::Ref<orvane::ReleaseSetupData>& setup, const std::string& shot) {
  auto form = rt::make<forms::Form>();
  form->setCaption("PDF Release Setup");
  form->setBorderStyle(forms::borderStyle::FixedDialog);
  forms::UserControl& panel = forms::siteUserControl(*form, progId, "QORPdf1");
  panel.setLeft(120);
  panel.setTop(120);
  form->setClientSize(panel.Width() + 240, panel.Height() + 240);
  rt::callMethod(&panel, "Init", {rt::Variant(rt::Ref<rt::Object>(setup))});
  formsqt::saveScreenshot(*form, shot);
  forms::Unload(*form);
}

}  // namespace

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  const std::string hub = sampleHub();
  shoot(qorpdfctl::kProgIdQORPdf3, sampleSetup("3", hub), "QORPdf3");
  // A hub folder that is not there: the report, then the placeholder in both lists.
  formsqt::captureNextModal("QORPdf3-hub-missing-message");
  shoot(qorpdfctl::kProgIdQORPdf3, sampleSetup("3", sys::joinPath(hub, "gone")), "QORPdf3-hub-missing");
  shoot(qorpdfctl::kProgIdQORPdf, sampleSetup("2", ""), "QORPdf");
  return 0;
}

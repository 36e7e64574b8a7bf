// The sample script's setup form: its "Release" tab and its two PDF panels, and the
// version-3 panel's word when the hub engine is chosen and the setup names no hub.
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Samples/PdfReleaseScript/frmSamplePdfSetup.h"

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  auto facts = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
  facts->put_BatchDefName("Sample Invoices");
  facts->put_DocClassName("Invoice");
  rt::Ref<samplepdf::frmSamplePdfSetup> form = rt::make<samplepdf::frmSamplePdfSetup>();
  form->Load(*setup);
  form->chkEnabled.setValue(1);
  form->Show();
  formsqt::saveScreenshot(*form, "frmSamplePdfSetup");
  form->SSTab1.setTab(1);
  formsqt::saveScreenshot(*form, "frmSamplePdfSetup-local");
  // Choosing the hub engine loads the version-3 panel, which says that no hub is named.
  formsqt::captureNextModal("frmSamplePdfSetup-nohub");
  form->optHub.setValue(true);
  form->SSTab1.setTab(2);
  formsqt::saveScreenshot(*form, "frmSamplePdfSetup-hub");
  return 0;
}

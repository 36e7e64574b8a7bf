// The frame control as a release script's setup form shows it: three tabs with the
// host's settings on the first, the class labels, and OK, Cancel, Apply and Help.
#include "Common/QORContainer/QORContainer.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Label.h"
#include "Platform/Forms/TabbedDialog.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace {

// A host's setup form: the frame, a tabbed dialog inside it, a few settings.
void setupForm(const std::string& shot, bool withNameRow) {
  auto form = rt::make<forms::Form>();
  forms::UserControl& frame =
      forms::siteUserControl(*form, rt::CreateObject(qorcntnr::kProgIdQORContainer), "QORContainer1");
  auto container = rt::queryInterface<qorcntnr::_QORContainer>(rt::Ref<rt::Object>(&frame));
  auto& tabs = form->add<forms::TabbedDialog>("SSTab1", &frame);
  tabs.setTabCaption(0, "PDF Settings");
  tabs.setTabCaption(1, "Header Links");
  tabs.setTabCaption(2, "Output");
  container->put_ScriptName("PDF Release Setup");
  container->put_HelpFileName("pdfrelease.chm");
  container->put_ReleaseScriptName(withNameRow);
  qorcntnr::applyDesignLayout(frame);

  auto& enabled = form->add<forms::CheckBox>("chkEnabled", &tabs);
  enabled.Move(240, 600, 3000, 285);
  enabled.setCaption("&Create a PDF for each document");
  enabled.setValue(1);
  auto& label = form->add<forms::Label>("lblThreshold", &tabs);
  label.Move(240, 1080, 2200, 255);
  label.setCaption("Confidence &threshold (%):");
  auto& threshold = form->add<forms::TextBox>("txtThreshold", &tabs);
  threshold.Move(2520, 1050, 735, 285);
  threshold.setText("95");

  auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  auto facts = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
  facts->put_BatchDefName("Invoices");
  facts->put_DocClassName("Supplier Invoice");
  facts->put_IsNew(0);
  setup->put_Name("PDF Release");
  container->Init(setup.get());
  container->put_Dirty(true);
  formsqt::saveScreenshot(*form, shot);
  container->put_Dirty(false);
  forms::Unload(*form);
}

}  // namespace

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  setupForm("QORContainer", false);
  setupForm("QORContainer-ReleaseScriptName", true);
  return 0;
}

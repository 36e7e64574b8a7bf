// The runner's windows with sample content: the splash screen, the main window on a
// seeded database (a batch's documents and the release scripts in view), the
// document pop-up menu, the two dialogs, the About box and the error box.
#include <random>

#include "Platform/FormsQt/Screenshot.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/RunnerFirstStart.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/frmChangeScript.h"
#include "Tools/ZudRunner-OC5/frmImport.h"
#include "Tools/ZudRunner-OC5/frmMain.h"

using namespace zud;

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  // A database of its own with the sample content and one sample batch; the user's
  // password is made up for this run only.
  const std::string database = sys::joinPath(sys::createWorkingFolder("zudrunner-shots"), "capture.db");
  const LoginCredentials credentials{"operator", "shots-" + std::to_string(std::random_device{}())};
  orvane::CaptureDbSeed(database).addUser(credentials.userName, credentials.password);
  addSampleContent(database);
  rt::Ref<clsOrvaneWrapper> wrapper = clsOrvaneWrapper::create(credentials, database);
  wrapper->ImagesPath = defaultSamplesFolder();
  wrapper->SetActiveBatchDef("Sample Documents");
  wrapper->SetActiveDocDef("Invoices");
  wrapper->SetActiveFormDef("Invoice Form");
  const std::string batch = wrapper->CreateNewScanBatch(2, 3);

  auto splash = rt::make<frmSplash>();
  forms::Load(*splash);
  formsqt::saveScreenshot(*splash, "frmSplash");
  splash->Hide();

  auto main = rt::make<frmMain>("zudrunner-screenshots", [wrapper] { return wrapper; });
  main->endProgram = [] {};
  main->setClientSize(6600, 7200);
  main->Show();
  QORBatchViewer& tree = main->PelundraTest;
  forms::TreeNode* document = nullptr;
  for (int32_t i = 1; i <= tree.NodeCount(); ++i) {
    forms::TreeNode& n = tree.tvUpgrade.Nodes().Item(rt::Variant(i));
    if (rt::CStr(n.Tag()) == batch) document = &n;
  }
  if (document) tree.tvUpgrade.userClickNode(*document);
  formsqt::saveScreenshot(*main, "frmMain");

  if (document) {
    formsqt::captureNextPopupMenu("frmMain-document-menu");
    tree.tvUpgrade.userClickNode(*document, forms::button::Right);
  }

  formsqt::captureNextModal("frmImport");
  frmImport::instance().ShowForm();

  auto scripts = rt::make<rt::Collection>();
  scripts->Add(rt::Variant(std::string("PDF Release")));
  scripts->Add(rt::Variant(std::string("Text Release")));
  frmChangeScript::instance().ReleaseScriptName = "PDF Release";
  formsqt::captureNextModal("frmChangeScript");
  frmChangeScript::instance().ShowForm(scripts);

  formsqt::captureNextModal("frmSplash-about");
  main->splash().ShowAsAbout();

  formsqt::captureNextModal("ErrorBox");
  showErrorBox("-1 : Could not publish (try publishing in Orvane Admin)");

  forms::Unload(*main, forms::unloadMode::AppWindows);
  return 0;
}

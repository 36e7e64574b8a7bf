// The runner's windows with sample content: the splash screen, the main window on a
// seeded database (a batch's documents and the release scripts in view), its menu
// bar's drop-downs, the pop-up menus of a document, a form and a release script, the
// two dialogs, the About box, the error box, and the start: the question for a
// missing database and the error box of a start that fails.
#include <optional>
#include <random>

#include "Platform/FormsQt/Screenshot.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Error.h"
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

  formsqt::saveMenuBarDropDown(*main, "File", "frmMain-menu-file");
  formsqt::saveMenuBarDropDown(*main, "Help", "frmMain-menu-help");

  if (document) {
    formsqt::captureNextPopupMenu("frmMain-document-menu");
    tree.tvUpgrade.userClickNode(*document, forms::button::Right);
  }
  // The first node of each other kind that has commands.
  for (auto [kind, name] : {std::pair{FormDefNode, "frmMain-form-menu"}, {ReleaseScriptNode, "frmMain-script-menu"}}) {
    for (int32_t i = 1; i <= tree.NodeCount(); ++i) {
      forms::TreeNode& n = tree.tvUpgrade.Nodes().Item(rt::Variant(i));
      if (rt::CInt(n.Image()) != kind) continue;
      formsqt::captureNextPopupMenu(name);
      tree.tvUpgrade.userClickNode(n, forms::button::Right);
      break;
    }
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

  // The start: a capture database that does not exist yet is offered; a start that
  // fails (here: the database cannot be made where it is asked for) ends with the
  // error box the program shows.
  const std::string missing = sys::joinPath(sys::joinPath(sys::createWorkingFolder("zudrunner-shots"), "gone"), "capture.db");
  std::optional<LoginCredentials> administrator;
  formsqt::captureNextModal("zudrunner-start-new-database");
  offerNewDatabase(missing, administrator);
  bool failed = false;
  try {
    orvane::CaptureDbSeed seedInMissingFolder(missing);
  } catch (const rt::Error& e) {
    failed = true;
    formsqt::captureNextModal("zudrunner-start-error");
    showErrorBox(errorLine(e));
  }
  if (!failed) rt::raise(5, "RunnerShots", "A database was made in a folder that does not exist");

  forms::Unload(*main, forms::unloadMode::AppWindows);
  return 0;
}

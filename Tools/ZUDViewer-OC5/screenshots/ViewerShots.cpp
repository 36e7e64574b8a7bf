// The release-setup editor as an administrator sees it, on a sample capture
// database made here: the PDF release setup of a seeded class loaded, a custom
// property holding a secret chosen, the custom-property dialog, the input box of a
// new link, and its questions (unsaved changes on another choice, on closing), its
// menu bar's drop-down, and the message boxes of a start that fails (no database, the
// login cancelled).
#include <filesystem>

#include "Platform/Forms/Form.h"
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/System/Folders.h"
#include "Tools/ZUDViewer-OC5/EditorStart.h"
#include "Tools/ZUDViewer-OC5/frmMain.h"

namespace {

constexpr const char* kUser = "admin";
constexpr const char* kPassword = "sample password";

void seed(const std::string& path) {
  orvane::CaptureDbSeed seed(path);
  seed.addUser(kUser, kPassword);
  orvane::SeedBatchClass accounts;
  accounts.name = "Accounts";
  accounts.description = "Accounts payable";
  accounts.docClasses = {{"Invoices", {"Invoice Form", "Credit Note"}, {"Vendor", "Amount", "Invoice Date"}},
                         {"Letters", {"Letter"}, {"Sender"}}};
  accounts.batchFields = {"Region", "Clerk"};
  seed.addBatchClass(accounts);
  seed.addReleaseScript({"PDF Release", 1, "4.0", "4.0", true, true});
  seed.addReleaseScript({"Text Release"});
  for (const char* v : {"Batch ID", "Batch Name", "Document Count"}) seed.addCaptureValue(v);
  seed.addImageType("TIFF Group 4", 6);
  seed.addImageType("JPEG", 14);
  seed.addReleaseSetup({"Accounts", "Invoices", "PDF Release", "", "/srv/release/invoices",
                        {{"PDF Enabled", "True"},
                         {"Drumeth Version", "3"},
                         {"PDF Output Folder", "/srv/pdf/out"},
                         {"Archive Password", "not shown"}},
                        {{"Vendor", 0, "PDF Title Header Link"},
                         {"Accounts payable", 1, "PDF Author Header Link"},
                         {"Batch Name", 2, "PDF Subject Header Link"},
                         {"Region", 3, "PDF Keywords Header Link"}}});
  seed.addReleaseSetup({"Accounts", "Letters", "Text Release", "Letters out", "", {}, {}});
  seed.database().run(
      "UPDATE release_setups SET user_name='archive', password='not shown', connect_string='DSN=archive;PWD=x', "
      "table_name='Invoices', text_file_path='/srv/release/text', storage_type=1, image_type=6");
}

}  // namespace

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  const std::string folder = sys::createWorkingFolder("zudviewer-shots");
  const std::string path = folder + "/capture.db";
  seed(path);
  {
    auto f = rt::make<zudviewer::frmMain>([&path] { return zud::clsOrvaneWrapper::create({kUser, kPassword}, path); });
    f->endProgram = [] {};
    forms::Load(*f);
    formsqt::saveScreenshot(*f, "zudviewer-main");

    f->cmbCustomKey.setListIndex(3);  // "Archive Password": shown masked
    formsqt::saveScreenshot(*f, "zudviewer-custom-property");

    formsqt::captureNextModal("zudviewer-new-custom-property", [](forms::Form* dialog) {
      auto* d = static_cast<zudviewer::frmCustom*>(dialog);
      d->txtKey.setText("PDF Output Machine");
      d->txtValue.setText("SCAN01");
      formsqt::saveScreenshot(*d, "zudviewer-new-custom-property");
      d->cmdCancel.Click();
    });
    f->cmdAdd.Click();

    formsqt::captureNextModal("zudviewer-new-link");
    f->links()->SetFocusOnAddButton();
    f->QORLinks1.control<forms::CommandButton>("cmdAddIndex").Click();

    f->txtTableName.setText("Invoices 2024");
    formsqt::captureNextModal("zudviewer-question-apply");
    f->cmbDocument.setListIndex(1);

    formsqt::saveMenuBarDropDown(*f, "File", "zudviewer-menu-file");

    f->txtTableName.setText("Letters 2024");
    formsqt::captureNextModal("zudviewer-question-exit");
    forms::Unload(*f);
    if (f->loaded()) forms::Unload(*f, forms::unloadMode::AppWindows);
  }
  // The start's failures as the person sees them: a database that does not exist,
  // and a login cancelled (the login dialog first).
  formsqt::captureNextModal("zudviewer-start-database-missing");
  if (zudviewer::startEditor("zudviewer-screenshots", folder + "/missing/capture.db")) return 1;
  formsqt::captureNextModal("zudviewer-login", [](forms::Form* login) {
    formsqt::captureNextModal("zudviewer-start-login-cancelled");
    login->userClose();
  });
  if (zudviewer::startEditor("zudviewer-screenshots", path)) return 1;

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

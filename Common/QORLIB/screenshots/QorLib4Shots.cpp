// The windows of QorLib4 with sample content: the login dialog (plain, and with the
// extra list, the save-password box and a status line), the about box and the
// folder browser, each created and shown as a client does.
#include "Common/QORLIB/clsQORBrowse.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLIB/clsQORLogin.h"
#include "Platform/Forms/Picture.h"
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Collection.h"

using namespace qorlib;

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  auto icon = rt::make<forms::Picture>(forms::pictureType::Icon, 480, 480);

  rt::Ref<_clsQORLogin> login = rt::CreateObjectAs<_clsQORLogin>(kProgIdQORLogin);
  login->put_Username("operator");
  login->put_Icon(icon);
  formsqt::captureNextModal("frmQORLogin");
  login->Login();

  rt::Ref<_clsQORLogin> extended = rt::CreateObjectAs<_clsQORLogin>(kProgIdQORLogin);
  extended->put_Title("Capture Database Login");
  extended->put_Username("operator");
  extended->put_Password("secret");
  extended->put_PassSaveVisible(true);
  extended->put_PassSave(true);
  extended->put_ExtraStyle(QOR_EXTRA_STYLE_LIST);
  extended->put_ExtraName("Database:");
  auto databases = rt::make<rt::Collection>();
  databases->Add(rt::Variant(std::string("Production")));
  databases->Add(rt::Variant(std::string("Test")));
  extended->putref_ExtraList(databases.get());
  extended->put_Status("The password has expired.");
  extended->put_Icon(icon);
  formsqt::captureNextModal("frmQORLogin-extended");
  extended->Login();

  rt::Ref<_clsQORLibrary> library = rt::queryInterface<_clsQORLibrary>(rt::GlobalObject(kProgIdQORLibrary));
  formsqt::captureNextModal("frmAbout");
  library->QORAboutBox(icon.get(), "Orvane Capture PDF Release", "5", "1", "3", "2024 Qor Systems");

  rt::Ref<_clsQORBrowse> browse = rt::CreateObjectAs<_clsQORBrowse>(kProgIdQORBrowse);
  browse->put_Owner(1);
  browse->put_Title("Select the folder for the released documents:");
  browse->put_FoldersOnly(true);
  formsqt::captureNextModal("FolderBrowser");
  browse->Browse();
  return 0;
}

#include "Tools/ZUDViewer-OC5/EditorStart.h"

#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/FileSystem.h"
#include "Tools/ZUDViewer-OC5/ZudViewerStrings.h"
#include "Tools/ZudRunner-OC5/WrapperLogin.h"

namespace zudviewer {
namespace {

void tell(const std::string& text) { sys::dialogs().messageBox(text, sys::mb::Critical, kFileDescription); }

}  // namespace

rt::Ref<frmMain> startEditor(const std::string& app, const std::string& databasePath) {
  try {
    // The login opens only an existing database; a missing one is named to the person.
    if (!sys::fileExists(databasePath)) {
      std::string text = loadText(ids::DatabaseMissing);
      text.replace(text.find("%1"), 2, databasePath);
      tell(text);
      return {};
    }
    rt::Ref<zud::clsOrvaneWrapper> wrapper;
    try {
      wrapper = zud::loginWrapper(app, kProgramTitle, databasePath);
    } catch (const rt::Error& e) {
      // The dialog stays until the database accepts the entry: its failure is a cancel.
      if (e.number() != orvane::ORV_E_LOGIN_FAILED) throw;
      tell(loadText(ids::LoginCancelled));
      return {};
    }
    auto main = rt::make<frmMain>([&wrapper] { return std::exchange(wrapper, nullptr); });
    forms::Load(*main);
    if (main->ended()) {
      // A window that ended while it loaded (no batch classes) is unloaded here, so
      // that nothing of it outlives the program's window loop.
      forms::Unload(*main, forms::unloadMode::AppWindows);
      return {};
    }
    return main;
  } catch (const rt::Error& e) {
    tell(loadText(ids::CannotStart) + std::to_string(e.number()) + ": " + e.description());
    return {};
  }
}

}  // namespace zudviewer

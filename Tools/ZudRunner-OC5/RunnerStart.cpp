#include "Tools/ZudRunner-OC5/RunnerStart.h"

#include <optional>

#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/Runtime/Error.h"
#include "Tools/ZudRunner-OC5/RunnerFirstStart.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"
#include "Tools/ZudRunner-OC5/WrapperLogin.h"

namespace zud {

rt::Ref<clsOrvaneWrapper> startRunner(const std::string& app, const std::string& databasePath, frmMain& main) {
  std::optional<LoginCredentials> administrator;
  if (!offerNewDatabase(databasePath, administrator)) return {};
  forms::Load(main);  // shows the splash screen
  try {
    return administrator ? loginWith(app, *administrator, databasePath)
                         : loginWrapper(app, kFileDescription, databasePath);
  } catch (const rt::Error& e) {
    main.splash().Hide();
    // The login dialog stays until the entry is accepted; its only failure is a cancel.
    if (e.number() == orvane::ORV_E_LOGIN_FAILED) return {};
    throw;
  }
}

}  // namespace zud

// The wrapper's login through the login dialog: the dialog asks its login object
// whether an entry is accepted, and this object asks the capture database.
#include "Tools/ZudRunner-OC5/WrapperLogin.h"

#include <optional>

#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Settings.h"

namespace zud {
namespace {

constexpr const char* kProgIdLoginDialog = "QorLib4.clsQORLogin";
constexpr int16_t kLoginOK = 1;

// The dialog's login object: LoginExtended(dialog) tries the entry on the database.
class DatabaseCheck : public rt::Object {
 public:
  explicit DatabaseCheck(std::string path) : path_(std::move(path)) {}
  std::string typeName() const override { return "DatabaseCheck"; }
  int32_t idOfName(const std::string& name) override {
    return rt::memberKey(name) == rt::memberKey("LoginExtended") ? 1 : rt::DISPID_UNKNOWN;
  }
  rt::Variant invoke(int32_t id, rt::InvokeKind, std::vector<rt::Variant>& args) override {
    if (id != 1) rt::raise(rt::err::NoSuchMember);
    rt::Object* dialog = rt::arg(args, 0).deref().asObject().get();
    databaseError_.reset();
    try {
      orvane::newDbLogin(path_)->Login(rt::CStr(rt::getProperty(dialog, "Username")),
                                       rt::CStr(rt::getProperty(dialog, "Password")));
    } catch (const rt::Error& e) {
      if (e.number() != orvane::ORV_E_LOGIN_FAILED) {
        // The person reads it in the dialog, and the login raises it when the
        // dialog is cancelled.
        databaseError_ = e;
        rt::setProperty(dialog, "Status", rt::Variant(e.description()));
        return rt::Variant(false);
      }
      rt::setProperty(dialog, "Status", rt::getProperty(dialog, "LoginFailureMessage"));
      return rt::Variant(false);
    }
    return rt::Variant(true);
  }
  // The failure of the database itself (not of the entry) at the last attempt.
  const std::optional<rt::Error>& databaseError() const { return databaseError_; }

 private:
  std::string path_;
  std::optional<rt::Error> databaseError_;
};

}  // namespace

rt::Ref<clsOrvaneWrapper> loginWrapper(const std::string& app, const std::string& title,
                                       const std::string& databasePath) {
  // A file that is missing or no capture database is reported before anyone types
  // a password into a dialog that could never accept it.
  { orvane::CaptureDb probe(databasePath, orvane::CaptureDb::Missing::Refuse); }
  rt::Ref<rt::Object> dialog = rt::CreateObject(kProgIdLoginDialog);
  rt::setProperty(dialog.get(), "Title", rt::Variant(title));
  rt::setProperty(dialog.get(), "Username", rt::Variant(sys::GetSetting(app, kLoginSection, kLoginUserKey)));
  // The password is asked for each time; the dialog offers no saving.
  rt::setProperty(dialog.get(), "PassSaveVisible", rt::Variant(false));
  auto check = rt::make<DatabaseCheck>(databasePath);
  rt::setProperty(dialog.get(), "LoginObject", rt::Variant(rt::Ref<rt::Object>(check)));
  if (rt::CInt(rt::callMethod(dialog.get(), "Login")) != kLoginOK) {
    if (check->databaseError()) throw *check->databaseError();
    rt::raise(orvane::ORV_E_LOGIN_FAILED, "clsOrvaneWrapper", "Login cancelled");
  }
  return loginWith(app,
                   {rt::CStr(rt::getProperty(dialog.get(), "Username")),
                    rt::CStr(rt::getProperty(dialog.get(), "Password"))},
                   databasePath);
}

rt::Ref<clsOrvaneWrapper> loginWith(const std::string& app, const LoginCredentials& credentials,
                                    const std::string& databasePath) {
  rt::Ref<clsOrvaneWrapper> wrapper = clsOrvaneWrapper::create(credentials, databasePath);
  sys::SaveSetting(app, kLoginSection, kLoginUserKey, credentials.userName);
  return wrapper;
}

}  // namespace zud

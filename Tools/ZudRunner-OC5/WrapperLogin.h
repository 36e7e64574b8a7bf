// Where the wrapper's credentials come from: the user name from the program's
// settings, the password from the person, through the login dialog (QorLib4's
// clsQORLogin). Neither has a default in code, and the password is never stored,
// logged or shown.
#pragma once

#include <string>

#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud {

// Settings of a program (application name `app`): section "Login", key "UserName".
inline constexpr const char* kLoginSection = "Login";
inline constexpr const char* kLoginUserKey = "UserName";

// Shows the login dialog titled `title` with the stored user name filled in; it
// stays open until the capture database at `databasePath` accepts the entry or
// the person cancels. On success the user name is stored for the next start and
// the logged-in wrapper is returned; a cancel raises ORV_E_LOGIN_FAILED
// ("Login cancelled"), and nothing is kept. A database file that is missing or is
// no capture database raises its ORV_E_DATABASE (naming the file) before the
// dialog shows; a failure of the database while the dialog is open (a damaged
// file) shows in its status line and is raised when it is cancelled, in place of
// the cancel.
rt::Ref<clsOrvaneWrapper> loginWrapper(const std::string& app, const std::string& title,
                                       const std::string& databasePath);

// Logs in with an entry the person has just given elsewhere (the administrator of a
// database made at the first start), without the dialog; the user name is stored as
// by loginWrapper.
rt::Ref<clsOrvaneWrapper> loginWith(const std::string& app, const LoginCredentials& credentials,
                                    const std::string& databasePath);

}  // namespace zud

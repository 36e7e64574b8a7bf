// The one rule that decides what counts as a secret, for every log, trace and
// window of the pack that shows a named value: a secret's value is replaced by a
// mask of fixed length, so not even its length shows.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The text shown in place of a secret value.
inline constexpr const char* kSecretMask = "********";

// True for a name that holds a credential: it contains "password", "passwd",
// "passphrase", "pwd", "secret", "token", "apikey" or "kennwort" (any letter case);
// or "pass" outside the ordinary words that hold it ("DBPASS", "SmtpPass",
// "Passcode", "Passwort"; not "Bypass", "Compass" or "Passenger"); or has "key",
// "pw" or "pin" as a word of its own ("API_KEY", "ApiKey", "DB_PW", "PIN"; not
// "Keyboard", "Monkey" or "Pinned").
bool isSecretName(std::string_view name);

// True for a value that carries a credential whatever its name: a connection
// string or URL query with an item named as a secret ("PWD=", "Pass=", "token=",
// "?token=" in a URL; any letter case, blanks before "=" too), or a URL with a
// password in its user part ("https://user:pw@host").
bool isSecretValue(std::string_view value);

// The value as a log or window may show it: the mask when the name or the value
// is a secret, else the value itself.
std::string shownValue(std::string_view name, std::string_view value);

}  // namespace rt

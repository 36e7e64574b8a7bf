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
// "passphrase", "pwd", "secret", "token" or "apikey" (any letter case), or has
// "key" or "pass" as a word of its own ("Key", "API_KEY", "ApiKey", "DB Pass";
// not "Keyboard", "Monkey" or "Passenger").
bool isSecretName(std::string_view name);

// True for a value that carries a credential whatever its name: a connection
// string with "pwd=" or "password=" in it (any letter case, blanks before "=" too),
// or a URL with a password in its user part ("https://user:pw@host").
bool isSecretValue(std::string_view value);

// The value as a log or window may show it: the mask when the name or the value
// is a secret, else the value itself.
std::string shownValue(std::string_view name, std::string_view value);

}  // namespace rt

// What counts as a secret: names and values compared without regard to letter case.
#include "Platform/Runtime/Secrets.h"

#include <algorithm>
#include <array>

#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Text.h"

namespace rt {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return inStr(text, part, 1, CompareMode::Text) > 0;
}


// Words are runs of letters; a small letter followed by a capital also starts a
// new word, so that names written in mixed case ("ApiKey") split as people read them.
bool hasWord(std::string_view name, std::string_view word) {
  size_t i = 0;
  while (i < name.size()) {
    if (!isAsciiAlpha(name[i])) {
      ++i;
      continue;
    }
    size_t start = i++;
    while (i < name.size() && isAsciiAlpha(name[i]) && !(isAsciiLower(name[i - 1]) && isAsciiUpper(name[i]))) ++i;
    if (i - start == word.size() && lcase(name.substr(start, i - start)) == word) return true;
  }
  return false;
}

// A URL that carries a password in its user part: "scheme://user:password@host".
bool hasUrlPassword(std::string_view value) {
  for (size_t at = value.find("://"); at != std::string_view::npos; at = value.find("://", at + 3)) {
    const size_t start = at + 3;
    const size_t end = value.find_first_of("/?#@ \t", start);
    if (end != std::string_view::npos && value[end] == '@' && value.substr(start, end - start).find(':') != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// "Pass" anywhere in a name ("DBPASS", "SmtpPass", "Passcode", "Passwort") but
// within the ordinary words that hold it ("Bypass", "Compass", "Passenger").
bool hasCredentialPass(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kOrdinary{
      "bypass",  "compass", "overpass", "underpass", "trespass", "surpass", "passenger",
      "passage", "passive", "passion",  "passport",  "impasse",  "passing", "passthrough"};
  std::string text = lcase(name);
  for (std::string_view word : kOrdinary) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
      text.replace(at, word.size(), std::string(word.size(), ' '));
    }
  }
  return text.find("pass") != std::string::npos;
}

}  // namespace

bool isSecretName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kParts{"password", "passwd", "passphrase", "pwd",
                                                          "secret",   "token",  "apikey",     "kennwort"};
  for (std::string_view part : kParts) {
    if (contains(name, part)) return true;
  }
  // Short forms only as words of their own: "DB_PW", "PIN", "API_KEY", but not
  // "Pinned", "Monkey" or "Keyboard".
  for (std::string_view word : {"key", "pw", "pin"}) {
    if (hasWord(name, word)) return true;
  }
  return hasCredentialPass(name);
}

bool isSecretValue(std::string_view value) {
  // Blanks between a keyword and its "=" still make a connection-string item.
  std::string compact;
  for (char c : value) {
    if (c != ' ' && c != '\t') compact += c;
  }
  // Items of a connection string ("UID=sa;PWD=x") or of a URL's query
  // ("?user=a&token=x"): an item whose name is a secret's carries one.
  for (const std::string& item : split(compact, ";")) {
    for (size_t start = 0; start <= item.size();) {
      const size_t end = std::min(item.find_first_of("?&,\r\n", start), item.size());
      const std::string_view part = std::string_view(item).substr(start, end - start);
      const size_t eq = part.find('=');
      if (eq != std::string_view::npos && eq > 0 && isSecretName(part.substr(0, eq))) return true;
      start = end + 1;
    }
  }
  return hasUrlPassword(value);
}

std::string shownValue(std::string_view name, std::string_view value) {
  if (isSecretName(name) || isSecretValue(value)) return kSecretMask;
  return std::string(value);
}

}  // namespace rt

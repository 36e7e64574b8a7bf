#include "Platform/Runtime/Secrets.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

TEST(SecretsTest, NamesThatHoldCredentials) {
  struct Case {
    const char* name;
    bool secret;
  };
  const Case cases[] = {
      {"Password", true},       {"QMV PASSWORD", true}, {"DbPasswd", true},   {"pwd", true},
      {"ClientSecret", true},   {"AccessToken", true},  {"Key", true},        {"API_KEY", true},
      {"ApiKey", true},         {"license key", true},  {"Keyboard", false},  {"Monkey", false},
      {"KEYFIELD", false},      {"Destination", false}, {"", false},          {"Title", false},
      {"APIKEY", true},         {"DB Pass", true},      {"Passphrase", true}, {"db_pass", true},
      {"SmtpPass", true},       {"Passenger", false},   {"Bypass", false},    {"Compass", false},
      {"DBPASS", true},         {"PW", true},           {"DB_PW", true},      {"Passcode", true},
      {"PIN", true},            {"Passwort", true},     {"UserPin", true},    {"Kennwort", true},
      {"Pinned", false},        {"Spinner", false},     {"Power", false},     {"Compassion", false},
      {"Passive Mode", false},  {"PassportNo", false},  {"Printer", false},   {"Shipping", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSecretName(c.name), c.secret) << c.name;
}

TEST(SecretsTest, ConnectionStringsAndQueriesWithASecretItemAreSecretWhateverTheirName) {
  struct Case {
    const char* value;
    bool secret;
  };
  const Case cases[] = {
      {"Driver=x;UID=admin;PWD=hunter2", true},
      {"server=db; Password = s3cret", true},
      {"password=", true},
      {"host=db;passwd=x", true},
      {"Server=db;User=sa;Pass=x", true},
      {"token=abc", true},
      {"https://hub.example/api?token=abc", true},
      {"https://hub.example/api?user=a&token=abc", true},
      {"https://hub.example/api?page=2&sort=name", false},
      {"Driver=x;UID=admin", false},
      {"my password is long", false},
      {"Bypass=1;Compass=north", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSecretValue(c.value), c.secret) << c.value;
}

TEST(SecretsTest, AUrlWithAPasswordInItsUserPartIsSecret) {
  struct Case {
    const char* value;
    bool secret;
  };
  const Case cases[] = {
      {"https://user:pw@host", true},
      {"ftp://scan:hunter2@files.example/in", true},
      {"see https://a:b@c.example and more", true},
      {"https://user@host", false},                 // a user without a password
      {"https://host:8443/path", false},            // a port, not a password
      {"https://host/a:b@c", false},                // '@' in the path
      {"mailto:someone@example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSecretValue(c.value), c.secret) << c.value;
  EXPECT_EQ(shownValue("Server", "https://user:pw@host"), "********");
}

TEST(SecretsTest, ShownValueMasksWithAFixedLength) {
  EXPECT_EQ(shownValue("Password", "a"), "********");
  EXPECT_EQ(shownValue("Password", "a much longer password"), "********");
  EXPECT_EQ(shownValue("Connection", "DSN=x;pwd=y"), "********");
  EXPECT_EQ(shownValue("Title", "Invoice"), "Invoice");
}

}  // namespace
}  // namespace rt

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
  };
  for (const Case& c : cases) EXPECT_EQ(isSecretName(c.name), c.secret) << c.name;
}

TEST(SecretsTest, ConnectionStringsAreSecretWhateverTheirName) {
  EXPECT_TRUE(isSecretValue("Driver=x;UID=admin;PWD=hunter2"));
  EXPECT_TRUE(isSecretValue("server=db; Password = s3cret"));
  EXPECT_TRUE(isSecretValue("password="));
  EXPECT_FALSE(isSecretValue("Driver=x;UID=admin"));
  EXPECT_FALSE(isSecretValue("my password is long"));
}

TEST(SecretsTest, ShownValueMasksWithAFixedLength) {
  EXPECT_EQ(shownValue("Password", "a"), "********");
  EXPECT_EQ(shownValue("Password", "a much longer password"), "********");
  EXPECT_EQ(shownValue("Connection", "DSN=x;pwd=y"), "********");
  EXPECT_EQ(shownValue("Title", "Invoice"), "Invoice");
}

}  // namespace
}  // namespace rt

// The login's password hash against known SHA-256 digests.
#include "Platform/OrvaneCapture/PasswordHash.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Checks the hash helpers from two sides: fixed inputs must give known digests in lowercase hex,
// and salted password hashes must differ or agree as their salt and password do.
TEST(PasswordHash, Sha256MatchesKnownDigests) {
  struct Case {
    std::string input, digest;
  };
  // The third input has 56 bytes; one marker byte and eight length bytes make 65, one more than a
  // 64-byte block holds.
  for (const Case& c : std::vector<Case>{
           {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
           {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
           // Two blocks: the padding does not fit the first.
           {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
       }) {
    EXPECT_EQ(sha256Hex(c.input), c.digest) << c.input;
  }
}

TEST(PasswordHash, SaltMakesEqualPasswordsHashDifferently) {
  std::string a = newSalt(), b = newSalt();
  EXPECT_NE(a, b);
  EXPECT_NE(passwordHash(a, "pw"), passwordHash(b, "pw"));
  EXPECT_TRUE(sameHash(passwordHash(a, "pw"), passwordHash(a, "pw")));
  // One letter in another case is enough to make the hashes differ.
  EXPECT_FALSE(sameHash(passwordHash(a, "pw"), passwordHash(a, "pW")));
  // A shorter text that is a prefix of the longer one must not count as equal.
  EXPECT_FALSE(sameHash("ab", "abc"));
}

}  // namespace
}  // namespace orvane

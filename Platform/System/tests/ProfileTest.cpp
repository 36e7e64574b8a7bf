/*
 * Checks the reading and writing of INI files, where sections and keys are found without regard to
 * case and a default stands in for what is absent. The tests fill a file either raw, to control
 * its exact bytes, or through writeProfileString, and then compare single values or the whole
 * file. Text is UTF-8 in the program but ANSI on disk, which affects names as well as values.
 */
#include "Platform/System/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace sys {

namespace {
// Members are built in the order they are declared, and each uses the one before it, so scratch,
// dir and file must keep this order. Each test gets a new fixture and so starts without Test.ini.
class ProfileTest : public ::testing::Test {
 protected:
  test::ScratchFolder scratch{"ini"};
  std::string dir = scratch.path;
  std::string file = joinPath(dir, "Test.ini");
};
}  // namespace

TEST_F(ProfileTest, IntegersReadTheLeadingNumber) {
  writeFile(file, "[Nums]\nneg=-7\nplus= +12 \ntail=12abc\nword=abc\nempty=\nbare\nbig=4294967297\n");
  struct Case { const char* key; int32_t expected; };
  // An empty value and a bare key count as absent and give the default 99, while a text without a
  // leading number gives 0. The value of big is 2^32 + 1, of which the low 32 bits remain: 1.
  const Case cases[] = {{"neg", -7}, {"PLUS", 12}, {"tail", 12}, {"word", 0}, {"empty", 99},
                        {"bare", 99}, {"missing", 99}, {"big", 1}};
  for (const Case& c : cases) EXPECT_EQ(getProfileInt("nums", c.key, 99, file), c.expected) << c.key;
  EXPECT_EQ(getProfileInt("other", "neg", -3, file), -3);
  EXPECT_EQ(getProfileInt("Nums", "neg", 5, joinPath(dir, "missing.ini")), 5);
}

TEST_F(ProfileTest, StringsAreTrimmedUnquotedAndCutToTheBuffer) {
  writeFile(file, "; comment\r\n[Paths]\r\n  Hub =  \"  /srv/hub  \" \r\nName=Jos\xe9\r\n");
  // The blanks outside the quotes go and then the quotes themselves; the blanks inside them belong
  // to the value.
  EXPECT_EQ(getProfileString("PATHS", "hub", "", 512, file), "  /srv/hub  ");
  EXPECT_EQ(getProfileString("Paths", "Name", "", 512, file), "José");  // ANSI on disk
  // The size includes room for a terminating NUL: 4 leaves three characters, 512 leaves 511, and 0
  // leaves nothing, not even the default. A default is cut in the same way and loses its trailing
  // blanks.
  EXPECT_EQ(getProfileString("Paths", "Name", "", 4, file), "Jos");
  EXPECT_EQ(getProfileString("Paths", "none", "dflt  ", 512, file), "dflt");
  EXPECT_EQ(getProfileString("Paths", "none", "default", 4, file), "def");
  EXPECT_EQ(getProfileString("Paths", "Name", "x", 0, file), "");

  std::string longValue(600, 'v');
  ASSERT_TRUE(writeProfileString("Long", "k", longValue, file));
  EXPECT_EQ(getProfileString("Long", "k", "", 512, file), std::string(511, 'v'));
}

TEST_F(ProfileTest, WritesCreateReplaceAndDeleteInPlace) {
  ASSERT_TRUE(writeProfileString("A", "one", "1", file));
  ASSERT_TRUE(writeProfileString("B", "two", "2", file));
  ASSERT_TRUE(writeProfileString("a", "ONE", "-7", file));  // the key keeps its spelling
  ASSERT_TRUE(writeProfileString("A", "three", "", file));  // an empty value keeps the key
  // The new key three goes to the end of its own section, before the blank line, and not to the
  // end of the file.
  EXPECT_EQ(readFile(file), "[A]\none=-7\nthree=\n\n[B]\ntwo=2\n");
  EXPECT_EQ(getProfileInt("A", "one", 0, file), -7);
  EXPECT_EQ(profileKeys("a", file), (std::vector<std::string>{"one", "three"}));

  // No value deletes the key, and no key deletes the whole section; an empty string, as for three
  // above, does neither.
  ASSERT_TRUE(writeProfileString("A", "one", std::nullopt, file));
  ASSERT_TRUE(writeProfileString("B", std::nullopt, std::nullopt, file));
  EXPECT_EQ(readFile(file), "[A]\nthree=\n\n");
  EXPECT_EQ(profileSections(file), std::vector<std::string>{"A"});
}

// A padded name, or one with a character the ANSI file cannot hold, is the name
// the file holds: a write finds its line again instead of adding another.
TEST_F(ProfileTest, NamesMatchTrimmedAndAsTheAnsiFileHoldsThem) {
  ASSERT_TRUE(writeProfileString("Job", "Name", "a", file));
  ASSERT_TRUE(writeProfileString(" Job\t", " Name ", "b", file));
  EXPECT_EQ(getProfileString("  job", "NAME ", "", 64, file), "b");

  ASSERT_TRUE(writeProfileString("Ωmega", "κey", "1", file));
  ASSERT_TRUE(writeProfileString(" Ωmega ", "κey", "2", file));
  EXPECT_EQ(getProfileString("Ωmega", "κey", "", 64, file), "2");
  // The ANSI file has no Ω or κ and holds "?" in their place. One line per key shows that the
  // second write found the first one's line.
  EXPECT_EQ(readFile(file), "[Job]\nName=b\n\n[?mega]\n?ey=2\n");
  EXPECT_EQ(profileKeys("Ωmega", file), std::vector<std::string>{"?ey"});
  ASSERT_TRUE(writeProfileString("Ωmega", std::nullopt, std::nullopt, file));
  EXPECT_EQ(profileSections(file), std::vector<std::string>{"Job"});
}

TEST_F(ProfileTest, WritesThatCouldAddLinesOrKeysAreRefused) {
  ASSERT_TRUE(writeProfileString("S", "k", "v", file));
  // A line break would let the rest of the value be read as a section and a key of its own; "="
  // would end the key early, and "]" the section's name. The file's unchanged bytes below show
  // that a refused write leaves nothing behind.
  EXPECT_FALSE(writeProfileString("S", "k", "v\r\n[Evil]\r\nx=1", file));
  EXPECT_FALSE(writeProfileString("S", "k=x", "v", file));
  EXPECT_FALSE(writeProfileString("S]\n[T", "k", "v", file));
  EXPECT_FALSE(writeProfileString("S", "", "v", file));
  EXPECT_EQ(readFile(file), "[S]\nk=v\n");

  // The fault is simulated because the tests run as root, whom real folder permissions would not
  // stop.
  ScopedFault readOnly(Fault::ReadOnlyFolder, dir);
  EXPECT_FALSE(writeProfileString("S", "k", "w", file));
}

TEST_F(ProfileTest, PlainNamesAndTheMainSettingsFileLieInTheConfigurationFolder) {
  EXPECT_EQ(mainSettingsFile(), joinPath(configFolder(), "win.ini"));
  EXPECT_EQ(profilePath(""), mainSettingsFile());
  EXPECT_EQ(profilePath("app.ini"), joinPath(configFolder(), "app.ini"));
  // With no file given, the write goes to the main settings file and not to the fixture's, so the
  // test deletes its section again.
  ASSERT_TRUE(writeProfileString("Main", "key", "value"));
  EXPECT_EQ(getProfileString("MAIN", "KEY", "", 512), "value");
  EXPECT_TRUE(writeProfileString("Main", std::nullopt, std::nullopt));
  EXPECT_EQ(getProfileString("Main", "key", "gone", 512), "gone");
}

// Each write changes one key in a file that all threads share. If two of them read the same old
// content, the later one to write would drop the other's key, and a section would end with fewer
// than its 25.
TEST_F(ProfileTest, WritersAtTheSameTimeKeepEachOthersKeys) {
  std::vector<std::thread> writers;
  // The number w is captured by value, as the loop changes it while the threads run.
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(writeProfileString("W" + std::to_string(w), "k" + std::to_string(i), std::to_string(i), file));
    });
  for (auto& t : writers) t.join();
  for (int w = 0; w < 4; ++w) EXPECT_EQ(profileKeys("W" + std::to_string(w), file).size(), 25u) << w;
}

}  // namespace sys

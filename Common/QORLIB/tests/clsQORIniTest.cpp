// INI access through the application object of its program identifier, on files
// in a private working folder and on the main settings file.
#include "Common/QORLIB/clsQORIni.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/Profile.h"

namespace qorlib {
namespace {

// Writes and reads INI values through the global object and compares the results with what the
// profile functions find in the same file. Each test gets its own working folder and the path of a
// Release.ini in it, which the first write creates, and the folder is removed afterwards. One test
// names no file and so works on the main settings file, which it has to tidy up itself. The last
// one repeats the calls by name with variants as arguments.
class ClsQORIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = sys::createWorkingFolder("qorini");
    file = sys::joinPath(dir, "Release.ini");
    ini = rt::queryInterface<_clsQORIni>(rt::GlobalObject(kProgIdQORIni));
    // A null interface stops the test here, before a test body can call through it.
    ASSERT_TRUE(ini);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string dir, file;
  rt::Ref<_clsQORIni> ini;
};

TEST_F(ClsQORIniTest, IntegersRoundTripIncludingNegativeNumbers) {
  // The two ends of the 32-bit range are included because the number travels as decimal text, sign
  // and all, and must come back without loss.
  for (int32_t n : {0, 7, -7, INT32_MAX, INT32_MIN}) {
    EXPECT_NE(ini->QORIniIntegerPut("Numbers", "n", n, file), 0) << n;
    // The default 99 is none of the numbers written, so a read that missed the key could not pass
    // for a correct one.
    EXPECT_EQ(ini->QORIniIntegerGet("Numbers", "n", file, 99), n);
  }
  ini->QORIniIntegerPut("Numbers", "neg", -7, file);
  EXPECT_EQ(ini->QORIniStringGet("Numbers", "neg", file), "-7");  // written as decimal text
  // Section and key are found whatever their letter case: numbers/NEG reads what was stored under
  // Numbers/neg.
  EXPECT_EQ(ini->QORIniIntegerGet("numbers", "NEG", file), -7);
  // An absent key gives the caller's default, negative ones included, and 0 when no default is
  // passed.
  EXPECT_EQ(ini->QORIniIntegerGet("Numbers", "absent", file, -3), -3);
  EXPECT_EQ(ini->QORIniIntegerGet("Numbers", "absent", file), 0);
}

TEST_F(ClsQORIniTest, StringsRoundTripAndReadsAreCutTo511Characters) {
  EXPECT_NE(ini->QORIniStringPut("Paths", "Hub", "/srv/hub", file), 0);
  EXPECT_EQ(ini->QORIniStringGet("Paths", "Hub", file, "none"), "/srv/hub");
  EXPECT_EQ(ini->QORIniStringGet("Paths", "Absent", file, "none"), "none");

  // An empty value keeps the key.
  EXPECT_NE(ini->QORIniStringPut("Paths", "Hub", "", file), 0);
  EXPECT_EQ(ini->QORIniStringGet("Paths", "Hub", file, "none"), "");
  // The key is looked up in the file as well, because a reading of "" alone would not prove that
  // the key is still there.
  EXPECT_EQ(sys::profileKeys("Paths", file), std::vector<std::string>{"Hub"});

  // Characters, not bytes, are counted (the file holds them as ANSI).
  std::string longValue;
  // The text alternates a one-byte and a two-byte character in UTF-8, so 600 characters take 900
  // bytes. The first 511 characters are 256 times "a" and 255 times "é", 766 bytes, which a limit
  // counted in bytes would cut short.
  for (int i = 0; i < 600; ++i) longValue += (i % 2) ? "é" : "a";
  ini->QORIniStringPut("Long", "v", longValue, file);
  std::string read = ini->QORIniStringGet("Long", "v", file);
  EXPECT_EQ(rt::len(read), 511);
  EXPECT_EQ(read, rt::left(longValue, 511));
  // A value of exactly 511 characters is the longest that comes back whole.
  std::string exact = rt::left(longValue, 511);
  ini->QORIniStringPut("Long", "v", exact, file);
  EXPECT_EQ(ini->QORIniStringGet("Long", "v", file), exact);
}

TEST_F(ClsQORIniTest, AValueCannotAddLinesOrKeys) {
  ini->QORIniStringPut("Job", "Name", "safe", file);
  // Each kind of line end is tried: CR LF, LF alone and CR alone. A refused write returns 0 and
  // leaves the earlier value in place.
  const char* values[] = {"x\r\nEvil=1", "x\nEvil=1", "x\r[Other]"};
  for (const char* v : values) EXPECT_EQ(ini->QORIniStringPut("Job", "Name", v, file), 0) << v;
  EXPECT_EQ(ini->QORIniStringPut("Job", "Name\nEvil", "1", file), 0);
  EXPECT_EQ(ini->QORIniStringPut("Job]\n[Other", "Name", "1", file), 0);
  // Names that would read as a section header, a comment or the end of a header.
  EXPECT_EQ(ini->QORIniStringPut("Job", "[Other]", "1", file), 0);
  EXPECT_EQ(ini->QORIniStringPut("Job", " [Other", "1", file), 0);
  EXPECT_EQ(ini->QORIniStringPut("Job", ";Name", "1", file), 0);
  EXPECT_EQ(ini->QORIniStringPut("Job]x", "Name", "1", file), 0);
  // A padded name is the same name.
  EXPECT_NE(ini->QORIniStringPut(" Job ", " Name ", "safe", file), 0);

  // After all the refused writes the file still holds one section with one key, and its value is
  // the one written first.
  EXPECT_EQ(ini->QORIniStringGet("Job", "Name", file), "safe");
  EXPECT_EQ(sys::profileSections(file), std::vector<std::string>{"Job"});
  EXPECT_EQ(sys::profileKeys("Job", file), std::vector<std::string>{"Name"});
}

TEST_F(ClsQORIniTest, WithoutAFileTheMainSettingsFileIsUsed) {
  EXPECT_NE(ini->QORIniIntegerPut("QorIniTest", "Count", -12), 0);
  EXPECT_EQ(ini->QORIniIntegerGet("QorIniTest", "Count"), -12);
  // Reading the main settings file directly proves that the write without a file name landed there
  // and not in some other file.
  EXPECT_EQ(sys::getProfileString("QorIniTest", "Count", "", 64, sys::mainSettingsFile()), "-12");
  EXPECT_EQ(ini->QORIniStringGet("QorIniTest", "Count", "", "d"), "-12");
  // TearDown removes only dir, so what was written to the main settings file has to be cleared
  // here.
  sys::writeProfileString("QorIniTest", std::nullopt, std::nullopt);
}

TEST_F(ClsQORIniTest, LateBoundCallsUseTheDispatchIdentifiersAndOptionalArguments) {
  EXPECT_EQ(ini->idOfName("QORIniIntegerGet"), kIniDispidBase + 0);
  EXPECT_EQ(ini->idOfName("QORIniIntegerPut"), kIniDispidBase + 1);
  EXPECT_EQ(ini->idOfName("QORIniStringGet"), kIniDispidBase + 2);
  // The small first letter is deliberate input: names are looked up without regard to letter case.
  EXPECT_EQ(ini->idOfName("qoriniStringPut"), kIniDispidBase + 3);

  // The number is passed as a 16-bit variant and is converted on the way in, reading back as -5.
  rt::Variant written = rt::callMethod(ini.get(), "QORIniIntegerPut",
                                       {rt::Variant("S"), rt::Variant("K"), rt::Variant(int16_t{-5}), rt::Variant(file)});
  EXPECT_NE(rt::CLng(written), 0);
  EXPECT_EQ(rt::CLng(rt::callMethod(ini.get(), "QORIniIntegerGet", {rt::Variant("S"), rt::Variant("K"), rt::Variant(file)})), -5);
  EXPECT_EQ(rt::CStr(rt::callMethod(ini.get(), "QORIniStringGet",
                                    {rt::Variant("S"), rt::Variant("none"), rt::Variant(file), rt::Variant("dflt")})),
            "dflt");
  // With the fourth argument left out the default is 0, as in the typed call.
  EXPECT_EQ(rt::CLng(rt::callMethod(ini.get(), "QORIniIntegerGet",
                                    {rt::Variant("S"), rt::Variant("none"), rt::Variant(file)})),
            0);
}

}  // namespace
}  // namespace qorlib

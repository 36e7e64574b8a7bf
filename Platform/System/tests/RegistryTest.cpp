/*
 * Checks a registry kept in files, one for the machine's root and one for the user's, and the
 * settings functions that store into the user's. Keys are paths separated by backslashes and hold
 * texts and 32-bit numbers. The fixture points both roots into a scratch folder through
 * environment variables; some tests instead open a store directly on a file of their own.
 */
#include "Platform/System/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"
#include "Platform/System/Settings.h"

namespace sys {

using test::errorOf;

namespace {
// The members are built before SetUp runs, so dir is ready when the variables are set. TearDown
// clears them before the folder is removed, so that no later test is led to a path that is gone.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QOR_REGISTRY_MACHINE", joinPath(dir, "machine.reg").c_str(), 1);
    setenv("QOR_REGISTRY_USER", joinPath(dir, "user.reg").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QOR_REGISTRY_MACHINE");
    unsetenv("QOR_REGISTRY_USER");
  }
  test::ScratchFolder scratch{"reg"};
  std::string dir = scratch.path;
};

}  // namespace

TEST_F(RegistryTest, RootsLiveInTheFilesTheEnvironmentNames) {
  EXPECT_EQ(RegistryStore::machine().filePath(), joinPath(dir, "machine.reg"));
  RegistryStore::machine().setString("Software\\Maker\\Product\\3.0", "ExePath", "/opt/product");
  EXPECT_FALSE(RegistryStore::user().keyExists("Software\\Maker"));
  // A second store on the same file (another process) sees the change; keys and
  // names are found without regard to case.
  RegistryStore again(joinPath(dir, "machine.reg"));
  EXPECT_EQ(again.getString("SOFTWARE\\maker\\product\\3.0", "exepath"), "/opt/product");
  EXPECT_TRUE(again.keyExists("Software\\Maker"));
  // A missing name in an existing key and a missing key look the same to the reader: both give no
  // value.
  EXPECT_EQ(again.getString("Software\\Maker\\Product\\3.0", "Other"), std::nullopt);
  EXPECT_EQ(again.getString("Software\\Nothing", "ExePath"), std::nullopt);
}

TEST_F(RegistryTest, ValuesOfBothKindsWithAwkwardTextsRoundTrip) {
  RegistryStore store(joinPath(dir, "r.reg"));
  // Holds what a text file could confuse with its own marks: brackets, "=", a line break, blanks
  // at both ends and a letter outside ASCII. The "%20" must come back as these three characters,
  // not as a blank.
  const std::string awkward = " [x]=%20\r\nnext=line é ";
  store.setString("A\\B", awkward, awkward);
  store.setString("A\\B", "", "default value");
  store.setDword("A\\B", "Count", 4294967295u);
  EXPECT_EQ(store.getString("A\\B", awkward), awkward);
  EXPECT_EQ(store.getString("a\\b", ""), "default value");
  EXPECT_EQ(store.getDword("A\\B", "Count"), 4294967295u);
  // A number can be read as text, but a text is not read as a number. 4294967295 is the largest
  // value 32 bits hold.
  EXPECT_EQ(store.getString("A\\B", "Count"), "4294967295");
  EXPECT_EQ(store.getDword("A\\B", ""), std::nullopt);
  EXPECT_EQ(store.valueNames("A\\B"), (std::vector<std::string>{awkward, "", "Count"}));
  // Writing again replaces the kind along with the value, but the name keeps its place in the list
  // and its first spelling, "Count".
  store.setString("A\\B", "COUNT", "text now");
  EXPECT_EQ(store.getDword("A\\B", "Count"), std::nullopt);
  EXPECT_EQ(store.valueNames("A\\B").back(), "Count");
}

TEST_F(RegistryTest, KeysAndTheirSubkeysAreDeletedTogether) {
  RegistryStore store(joinPath(dir, "r.reg"));
  store.setString("Root\\One\\Deep", "v", "1");
  store.setString("Root\\Two", "v", "2");
  // This name begins with "Root" but is no subkey of it, so a comparison of prefixes that ignored
  // the backslash would list it wrongly.
  store.setString("RootSibling", "v", "3");
  EXPECT_EQ(store.subKeys("root"), (std::vector<std::string>{"One", "Two"}));
  // Nothing was stored in "Root\One" itself; it exists through its subkey Deep and is deleted with
  // it.
  EXPECT_TRUE(store.deleteKey("Root\\One"));
  EXPECT_FALSE(store.keyExists("Root\\One\\Deep"));
  EXPECT_FALSE(store.deleteKey("Root\\One"));
  EXPECT_TRUE(store.deleteValue("Root\\Two", "V"));
  EXPECT_FALSE(store.deleteValue("Root\\Two", "v"));
  // A key outlives its last value.
  EXPECT_TRUE(store.keyExists("Root\\Two"));
  EXPECT_EQ(store.getString("RootSibling", "v"), "3");
}

TEST_F(RegistryTest, SettingsStoreFollowsTheOriginalsRules) {
  EXPECT_EQ(GetSetting("Runner", "Import", "Folder", "Q:/imgs"), "Q:/imgs");
  SaveSetting("Runner", "Import", "Folder", "/data/imgs");
  SaveSetting("Runner", "Import", "Count", "6");
  SaveSetting("Runner", "Menu", "Checked", "True");
  EXPECT_EQ(GetSetting("runner", "IMPORT", "folder"), "/data/imgs");
  // Application and section become two key levels below kSettingsKey in the user's root.
  EXPECT_EQ(RegistryStore::user().getString(std::string(kSettingsKey) + "\\Runner\\Import", "Count"), "6");
  EXPECT_EQ(GetAllSettings("Runner", "Import"),
            (std::vector<std::pair<std::string, std::string>>{{"Folder", "/data/imgs"}, {"Count", "6"}}));

  DeleteSetting("Runner", "Import", "Count");
  // Deleting what is not there raises an error here, whereas the store's own deleteKey and
  // deleteValue just return false.
  EXPECT_EQ(errorOf([] { DeleteSetting("Runner", "Import", "Count"); }), rt::err::InvalidCall);
  // Leaving out the key deletes the section, and leaving out the section too deletes all of the
  // application's settings; Menu therefore survives this call but not the later one.
  DeleteSetting("Runner", "Import");
  EXPECT_EQ(GetSetting("Runner", "Import", "Folder", "gone"), "gone");
  EXPECT_EQ(GetSetting("Runner", "Menu", "Checked"), "True");
  DeleteSetting("Runner");
  EXPECT_EQ(errorOf([] { DeleteSetting("Runner"); }), rt::err::InvalidCall);
  EXPECT_EQ(errorOf([] { GetSetting("", "s", "k"); }), rt::err::InvalidCall);
  EXPECT_EQ(errorOf([] { SaveSetting("a", "s", "", "v"); }), rt::err::InvalidCall);
}

}  // namespace sys

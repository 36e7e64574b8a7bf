#include "Platform/Stitch/StitchLocation.h"

#include <gtest/gtest.h>

#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace stitch {

TEST(StitchLocationTest, TheProgramFolderIsRegisteredUnderTheProductKey) {
  sys::test::ScratchFolder scratch("stitchloc");
  sys::RegistryStore store(sys::joinPath(scratch.path, "machine.reg"));
  registerProgramFolder("/opt/capture/bin//", store);
  EXPECT_EQ(store.getString(kProductKey, "ExePath"), "/opt/capture/bin");
  registerProgramFolder("/", store);
  EXPECT_EQ(store.getString(kProductKey, "ExePath"), "/");
  // The default store is the machine root, which a reader of the product key uses.
  registerProgramFolder(runningProgramFolder());
  EXPECT_EQ(sys::RegistryStore::machine().getString(kProductKey, kProgramFolderValue), runningProgramFolder());
  EXPECT_EQ(sys::fileNameOf(runningProgramFolder()), "bin");
}

// Reading where stitch.exe is never writes the store: an ordinary user cannot
// write the machine's settings, and a program run by a person must not try.
TEST(StitchLocationTest, TheRunningProgramsFolderStandsInOnlyForAMissingInstallationAndNothingIsWritten) {
  sys::test::ScratchFolder scratch("stitchloc");
  const std::string file = sys::joinPath(scratch.path, "machine.reg");
  sys::RegistryStore store(file);
  EXPECT_EQ(programFolder(store), runningProgramFolder());  // the build puts stitch.exe beside the tests
  EXPECT_FALSE(sys::fileExists(file));
  registerProgramFolder("/opt/capture/bin", store);
  EXPECT_EQ(programFolder(store), "/opt/capture/bin");
}

}  // namespace stitch

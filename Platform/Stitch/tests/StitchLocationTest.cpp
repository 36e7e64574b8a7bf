#include "Platform/Stitch/StitchLocation.h"

#include <gtest/gtest.h>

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

TEST(StitchLocationTest, TheRunningProgramsFolderStandsInOnlyForAMissingInstallation) {
  sys::test::ScratchFolder scratch("stitchloc");
  sys::RegistryStore store(sys::joinPath(scratch.path, "machine.reg"));
  registerRunningProgramFolderIfMissing(store);
  EXPECT_EQ(store.getString(kProductKey, kProgramFolderValue), runningProgramFolder());
  registerProgramFolder("/opt/capture/bin", store);
  registerRunningProgramFolderIfMissing(store);
  EXPECT_EQ(store.getString(kProductKey, kProgramFolderValue), "/opt/capture/bin");
}

}  // namespace stitch

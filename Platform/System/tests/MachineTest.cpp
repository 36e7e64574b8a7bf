/*
 * Pins the form of the computer name, upper case and cut to fifteen characters, and the file name
 * that ends the running program's path.
 */
#include "Platform/System/Machine.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sys {

TEST(MachineTest, ComputerNameIsUpperCaseAndAtMostFifteenCharacters) {
  setenv("QOR_COMPUTER_NAME", "build-server-number-one.example.org", 1);
  EXPECT_EQ(computerName(), "BUILD-SERVER-NU");
  setenv("QOR_COMPUTER_NAME", "ws7", 1);
  EXPECT_EQ(computerName(), "WS7");
  // Without the variable the name depends on the machine, so only its form can be checked.
  unsetenv("QOR_COMPUTER_NAME");
  EXPECT_FALSE(computerName().empty());
  EXPECT_LE(computerName().size(), 15u);
}

TEST(MachineTest, RunningProgramPathNamesThisTest) {
  std::string path = runningProgramPath();
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "system_files_tests");
}

}  // namespace sys

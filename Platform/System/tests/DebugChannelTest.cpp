// The trace channel's file: the user's own, appended to, never through a link.
#include "Platform/System/DebugChannel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace sys {
namespace {

// Each test points QOR_DEBUG_OUTPUT at a path in its own scratch folder, writes lines through the
// debug calls, then reads back the file's content and mode or checks that a link's target was left
// alone.
class DebugChannelTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a value left set would carry over into later
  // tests.
  void TearDown() override { ::unsetenv("QOR_DEBUG_OUTPUT"); }
  void traceTo(const std::string& path) { ::setenv("QOR_DEBUG_OUTPUT", path.c_str(), 1); }
  std::string at(const std::string& name) const { return joinPath(scratch.path, name); }
  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    // The mask drops the file type, so 0100600 gives 0600; a failed stat gives 0, which no
    // expected mode here equals.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
  test::ScratchFolder scratch{"trace"};
};

TEST_F(DebugChannelTest, TheTraceFileIsTheUsersOnly) {
  ::umask(022);
  traceTo(at("trace.txt"));
  debugOut("first\r\n");
  assertFailedLine("a.cpp", "x > 0", 7);
  EXPECT_EQ(readFile(at("trace.txt")), "first\r\nAssertion failed: x > 0 File: a.cpp Line: 7\r\n");
  // Umask 022 alone would turn a requested 0666 into 0644, so 0600 can't come from the umask.
  EXPECT_EQ(modeOf(at("trace.txt")), 0600u);

  // A trace left readable by everyone is closed to them at the next line.
  writeFile(at("old.txt"), "old\r\n");
  ASSERT_EQ(::chmod(at("old.txt").c_str(), 0644), 0);
  traceTo(at("old.txt"));
  debugOut("new\r\n");
  EXPECT_EQ(readFile(at("old.txt")), "old\r\nnew\r\n");
  EXPECT_EQ(modeOf(at("old.txt")), 0600u);
}

TEST_F(DebugChannelTest, TheTraceIsNeverWrittenThroughALink) {
  test::ScratchFolder outside("outside");
  const std::string target = joinPath(outside.path, "target.txt");
  writeFile(target, "keep");
  const std::string missing = joinPath(outside.path, "created.txt");
  std::filesystem::create_symlink(target, at("link.txt"));
  // Opening this link with plain O_CREAT would create its target, which the last check would find.
  std::filesystem::create_symlink(missing, at("dangling.txt"));
  for (const char* name : {"link.txt", "dangling.txt"}) {
    traceTo(at(name));
    EXPECT_NO_THROW(debugOut("secret line\r\n")) << name;  // dropped, the program goes on
  }
  EXPECT_EQ(readFile(target), "keep");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace sys

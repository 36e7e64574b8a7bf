// The trace log, created by program identifier through the registry and observed
// through the real debug-output library, whose file the test reads back.
#include "Common/QORLIB/clsQORLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/ErrObject.h"
#include "Platform/Runtime/Error.h"

namespace qorlib {
namespace {

// Every test gets its own log object but shares one file path, so SetUp and TearDown both delete
// the file to keep one test's lines out of the next.
class ClsQORLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side from writing into the same file.
    output_ = std::filesystem::temp_directory_path() / ("qorlog-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(output_);
    ::setenv("QOR_DEBUG_OUTPUT", output_.c_str(), 1);
    ::unsetenv("QOR_DEBUG_LIBRARY");
  }
  void TearDown() override {
    ::unsetenv("QOR_DEBUG_OUTPUT");
    ::unsetenv("QOR_DEBUG_LIBRARY");
    std::filesystem::remove(output_);
  }

  // Each call gives a new object whose depth starts at 0, so its first line is unindented whatever
  // earlier objects logged.
  rt::Ref<_clsQORLog> newLog() { return rt::CreateObjectAs<_clsQORLog>(kProgIdQORLog); }

  // Binary mode keeps the CR LF pairs as they were written. If nothing was logged and the file
  // does not exist, the result is an empty string.
  std::string captured() {
    std::ifstream in(output_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path output_;
};

// Every item gets a line end, the last one too: {"a", "b"} gives "a\r\nb\r\n", and an empty item
// stands for a blank line.
std::string lines(std::initializer_list<std::string> items) {
  std::string out;
  for (const auto& l : items) out += l + "\r\n";
  return out;
}

// An entry writes its line and then raises the depth; an exit lowers the depth first and then
// writes. So B's two lines both stand at depth 1, three spaces in, and A's at depth 0.
TEST_F(ClsQORLogTest, NestedEntryAndExitLinesAreIndentedByTheObjectsDepth) {
  auto log = newLog();
  log->FunctionEntryLog("A");
  log->FunctionEntryLog("B");
  log->FunctionExitLog("B");
  log->FunctionExitLog("A", rt::Variant(int32_t{5}));
  log->FunctionExitLog("Z");  // at depth 0: unindented, depth stays 0
  log->VariableLog("v", rt::Variant());
  log->FunctionExitLog("E", rt::Variant());  // a value given, though empty
  EXPECT_EQ(captured(), lines({"-> A()", "   -> B()", "   <- B()", "<- A() returns: 5", "<- Z()", "v = ",
                               "<- E() returns: "}));
}

TEST_F(ClsQORLogTest, LinesReachTheLibraryInTheAnsiCodePage) {
  auto log = newLog();
  // The UTF-8 text comes out as one byte per character: E9 for the accented e, 80 for the euro
  // sign. The arrow has no place in the code page and becomes a question mark.
  log->StringLog("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92");  // "Café € →"
  EXPECT_EQ(captured(), "Caf\xE9 \x80 ?\r\n");
}

TEST_F(ClsQORLogTest, DepthIsClampedAtTwenty) {
  auto log = newLog();
  std::string expected;
  for (int i = 0; i < 25; ++i) {
    log->FunctionEntryLog("F");
    // The calls for i = 20 to 24 all indent by 60 spaces, because the depth stops rising at 20.
    expected += std::string(3 * std::min(i, 20), ' ') + "-> F()\r\n";
  }
  for (int i = 0; i < 25; ++i) {
    log->FunctionExitLog("F");
    // The 25 entries left the depth at 20, not 25, so the first exit writes at 19 (57 spaces). The
    // exit for i = 19 reaches 0, and the last five stay there.
    expected += std::string(3 * std::max(19 - i, 0), ' ') + "<- F()\r\n";
  }
  EXPECT_EQ(captured(), expected);
}

TEST_F(ClsQORLogTest, SwitchedOffTheDepthStillCounts) {
  auto log = newLog();
  log->put_m_boolEnable(false);
  log->FunctionEntryLog("Hidden");
  EXPECT_EQ(captured(), "");
  log->put_m_boolEnable(true);
  // The hidden entry raised the depth to 1, yet StringLog writes without indentation. Only the
  // VariableLog line after it shows the depth.
  log->StringLog("plain");
  log->VariableLog("n", rt::Variant(int32_t{-3}));
  EXPECT_EQ(captured(), lines({"plain", "   n = -3"}));
}

TEST_F(ClsQORLogTest, VariablesThatHoldSecretsAreMasked) {
  auto log = newLog();
  // The mask is eight asterisks for this 7-character value and for the 17-character one below, so
  // it does not give away the length.
  log->VariableLog("strPassword", rt::Variant(std::string("hunter2")));
  log->VariableLog("strConnect", rt::Variant(std::string("DSN=x;PWD=hunter2")));
  log->VariableLog("strUser", rt::Variant(std::string("admin")));
  EXPECT_EQ(captured(), lines({"strPassword = ********", "strConnect = ********", "strUser = admin"}));
}

TEST_F(ClsQORLogTest, AutoLogWritesTheExitLineOfTheLastNameAtRelease) {
  {
    auto log = newLog();
    log->FunctionAutoLog("X");
    // The second name replaces the first, so release writes one exit line, for Y. It lowers the
    // depth from 2 to 1, hence the three spaces, and X never gets an exit line.
    log->FunctionAutoLog("Y");
  }
  {
    auto log = newLog();
    log->FunctionAutoLog("Once");
    log->FunctionExitLog("Once");  // the release still writes its own exit line
  }
  {
    auto log = newLog();
    log->FunctionEntryLog("NoAuto");  // no line at release
  }
  EXPECT_EQ(captured(), lines({"-> X()", "   -> Y()", "   <- Y()", "-> Once()", "<- Once()", "<- Once()",
                               "-> NoAuto()"}));
}

TEST_F(ClsQORLogTest, StatusAssertAndErrorLines) {
  auto log = newLog();
  // A status of -5 gives two lines, the status and an ERROR line. With no file given the name is
  // empty, which leaves two spaces before "Line:".
  log->ZERRLog(-5);
  log->Assert(true);
  // A failed assertion writes two blank lines before its message and, unlike ZERRLog, shows
  // "(unknown)" when no file is given. The passing one above writes nothing.
  log->Assert(false);
  log->ErrorLog(rt::makeErrObject(rt::Error(53, "Mod.Proc", "File not found")).get());
  log->put_m_boolEnable(false);
  log->Assert(false, std::string("off.cls"), 1);  // switched off: nothing at all
  log->put_m_boolEnable(true);
  log->Assert(false, std::string("f.cls"), 12);
  EXPECT_EQ(captured(), lines({"Status = -5", "ERROR: File:  Line: 0", "", "",
                               "Assertion failed: VB Assertion Failed! File: (unknown) Line: 0"}) +
                            lines({"Description = File not found Number: 53 Source: Mod.Proc", "", "",
                                   "Assertion failed: VB Assertion Failed! File: f.cls Line: 12"}));
}

TEST_F(ClsQORLogTest, LateBoundCallsUseTheDispatchIdentifiers) {
  auto log = newLog();
  EXPECT_EQ(log->idOfName("FunctionEntryLog"), dispid_log::FunctionEntryLog);
  EXPECT_EQ(log->idOfName("m_boolEnable"), dispid_log::m_boolEnable);
  rt::callMethod(log.get(), "FunctionEntryLog", {rt::Variant("L")});
  // The arguments go in the order status, file, line. Both resulting lines are indented because
  // the late-bound entry before them raised the depth to 1.
  rt::callMethod(log.get(), "ZERRLog", {rt::Variant(int32_t{7}), rt::Variant("f.cls"), rt::Variant(int32_t{12})});
  rt::setProperty(log.get(), "m_boolEnable", rt::Variant(false));
  EXPECT_FALSE(rt::getProperty(log.get(), "m_boolEnable").asBool());
  EXPECT_EQ(captured(), lines({"-> L()", "   Status = 7", "   ERROR: File: f.cls Line: 12"}));
}

TEST_F(ClsQORLogTest, FailuresReachTheCaller) {
  auto log = newLog();
  log->FunctionEntryLog("A");
  // A null value has no text: the conversion error, and no line.
  EXPECT_THROW(log->VariableLog("v", rt::Variant::null()), rt::Error);
  // The exit lowers the depth before it converts the value, so the conversion error loses the line
  // but not the change of depth.
  EXPECT_THROW(log->FunctionExitLog("A", rt::Variant::null()), rt::Error);
  log->StringLog("after");
  log->VariableLog("depth", rt::Variant(int32_t{0}));  // the failed exit had lowered the depth
  EXPECT_EQ(captured(), lines({"-> A()", "after", "depth = 0"}));

  // A missing debug-output library is the caller's error; at release it is swallowed.
  ::setenv("QOR_DEBUG_LIBRARY", "/nonexistent/libZlq310.so", 1);
  try {
    // The log has already written through the default library, so this also shows that a changed
    // QOR_DEBUG_LIBRARY takes effect for an object in use.
    log->FunctionAutoLog("Gone");
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::FileNotFoundDll);
  }
  // The variable still names the missing library here, so the release meets the same failure as
  // the call above, but has no caller to report it to.
  log.reset();  // the exit line at release fails quietly
}

}  // namespace
}  // namespace qorlib

#include "Platform/Stitch/StitchProgram.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Stitch/StitchAnswer.h"
#include "Platform/Stitch/StitchRequest.h"
#include "Platform/Stitch/tests/TinyPdf.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/tests/TestSupport.h"

namespace stitch {

namespace {

class StitchProgramTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::vector<int>& widths) {
    sys::writeFile(sys::joinPath(dir, name), test::tinyPdf(widths));
  }
  // Runs the built program as the back end does: hidden, no arguments, in the folder.
  int runProgram() {
    auto process = sys::Process::start({QOR_STITCH_EXE}, sys::ProcessOptions{dir, true});
    EXPECT_TRUE(process->wait());
    return process->exitCode();
  }
  std::optional<int32_t> answer() const { return answerResult(sys::readFile(sys::joinPath(dir, kAnswerFile))); }

  sys::test::ScratchFolder scratch{"stitchprog"};
  std::string dir = scratch.path;
};

}  // namespace

TEST_F(StitchProgramTest, TheProgramMergesAsTheRequestAsksAndAnswersSuccess) {
  EXPECT_EQ(sys::fileNameOf(QOR_STITCH_EXE), "stitch.exe");
  put("temp001.pdf", {101});
  put("temp002.pdf", {201, 202});
  writeRequest(dir, "temp001.pdf", "temp002.pdf", dir + "/");
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(answer(), 0);
  EXPECT_EQ(test::pageWidths(sys::joinPath(dir, "temp001.pdf")), (std::vector<int>{101, 201, 202}));
}

TEST_F(StitchProgramTest, AMissingPartGivesItsCode) {
  put("temp001.pdf", {101});
  writeRequest(dir, "temp001.pdf", "temp002.pdf", dir + "/");
  EXPECT_EQ(runProgram(), static_cast<int>(StitchResult::SecondUnreadable));
  EXPECT_EQ(answer(), static_cast<int32_t>(StitchResult::SecondUnreadable));
  EXPECT_EQ(test::pageWidths(sys::joinPath(dir, "temp001.pdf")), (std::vector<int>{101}));
}

// The program keeps the first part's mode and refuses a read-only first part.
TEST_F(StitchProgramTest, TheFirstPartKeepsItsModeOrIsRefusedWhenReadOnly) {
  put("temp001.pdf", {101});
  put("temp002.pdf", {201});
  const std::string first = sys::joinPath(dir, "temp001.pdf");
  ASSERT_EQ(::chmod(first.c_str(), 0604), 0);
  writeRequest(dir, "temp001.pdf", "temp002.pdf", dir + "/");
  EXPECT_EQ(runProgram(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  sys::setAttributes(first, sys::attr::ReadOnly);
  EXPECT_EQ(runProgram(), 8);
  EXPECT_EQ(answer(), 8);
  EXPECT_EQ(test::pageWidths(first), (std::vector<int>{101, 201}));
}

TEST_F(StitchProgramTest, AMissingOrMalformedRequestIsAnswered) {
  EXPECT_EQ(runStitch(dir), StitchResult::BadRequest);
  EXPECT_EQ(answer(), static_cast<int32_t>(StitchResult::BadRequest));
  // A name that would reach outside the folder is refused, not followed.
  put("temp001.pdf", {101});
  sys::writeFile(sys::joinPath(dir, kRequestFile), encodeRequest("../x.pdf", "temp001.pdf", dir));
  EXPECT_EQ(runStitch(dir), StitchResult::BadRequest);
  EXPECT_EQ(answer(), static_cast<int32_t>(StitchResult::BadRequest));
}

// Parts cut short are refused with the answer the back end reports as the
// unreadable first (3) or second (4) file, never "Merged" over a short document;
// the first part stays byte for byte.
TEST_F(StitchProgramTest, APartCutShortIsAnsweredAsUnreadableAndTheFirstStays) {
  const std::string two = test::tinyPdf({101, 102});
  const std::string three = test::tinyPdf({201, 202, 203});
  struct Case {
    const char* name;
    std::string first, second;
    int result;
  };
  const Case cases[] = {
      {"second cut in half", two, three.substr(0, three.size() / 2), 4},
      {"first cut to 70%", two.substr(0, two.size() * 7 / 10), three, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys::writeFile(sys::joinPath(dir, "temp001.pdf"), c.first);
    sys::writeFile(sys::joinPath(dir, "temp002.pdf"), c.second);
    writeRequest(dir, "temp001.pdf", "temp002.pdf", dir + "/");
    EXPECT_EQ(runProgram(), c.result);
    EXPECT_EQ(answer(), c.result);
    EXPECT_EQ(sys::readFile(sys::joinPath(dir, "temp001.pdf")), c.first);
  }
}

// Encrypted parts are read and written with the program's own digests and
// ciphers: each kind of encryption as the first part (kept on the merged
// document) and as the second (its pages taken in clear text), checked by qpdf,
// which decrypts every stream.
TEST_F(StitchProgramTest, EncryptedPartsAreMergedAndTheResultPassesTheChecker) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  const std::string plain = sys::joinPath(dir, "plain.pdf");
  sys::writeFile(plain, test::tinyPdf({101, 102}));
  struct Kind {
    const char* name;
    std::vector<std::string> options;
  };
  const Kind kinds[] = {
      {"RC4 40", {"--allow-weak-crypto", "--encrypt", "", "owner", "40", "--"}},
      {"AES 128", {"--encrypt", "", "owner", "128", "--use-aes=y", "--"}},
      {"AES 256", {"--encrypt", "", "owner", "256", "--"}},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string encrypted = sys::joinPath(dir, "encrypted.pdf");
    std::vector<std::string> argv = {"qpdf"};
    argv.insert(argv.end(), kind.options.begin(), kind.options.end());
    argv.insert(argv.end(), {plain, encrypted});
    ASSERT_EQ(folvex::test::runTool(argv).exitCode, 0);
    for (bool encryptedFirst : {true, false}) {
      sys::writeFile(sys::joinPath(dir, "temp001.pdf"), encryptedFirst ? sys::readFile(encrypted) : test::tinyPdf({301}));
      sys::writeFile(sys::joinPath(dir, "temp002.pdf"), encryptedFirst ? test::tinyPdf({301}) : sys::readFile(encrypted));
      writeRequest(dir, "temp001.pdf", "temp002.pdf", dir + "/");
      EXPECT_EQ(runProgram(), 0);
      const std::string merged = sys::joinPath(dir, "temp001.pdf");
      EXPECT_TRUE(folvex::test::qpdfAccepts(merged));
      EXPECT_EQ(test::pageWidths(merged),
                encryptedFirst ? (std::vector<int>{101, 102, 301}) : (std::vector<int>{301, 101, 102}));
    }
  }
}

}  // namespace stitch

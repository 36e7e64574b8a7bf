#include "Platform/Stitch/PdfMerge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Stitch/tests/TinyPdf.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace stitch {

namespace {

class PdfMergeTest : public ::testing::Test {
 protected:
  std::string put(const std::string& name, const std::string& bytes) {
    std::string path = sys::joinPath(dir, name);
    sys::writeFile(path, bytes);
    return path;
  }
  std::string at(const std::string& name) const { return sys::joinPath(dir, name); }

  sys::test::ScratchFolder scratch{"stitchmerge"};
  std::string dir = scratch.path;
};

}  // namespace

TEST_F(PdfMergeTest, TheSecondPartsPagesFollowTheFirstsInTheFirstFile) {
  put("temp001.pdf", test::tinyPdf({101, 102}));
  std::string second = test::tinyPdf({201, 202, 203});
  put("TEMP002.PDF", second);
  // Names that differ only in letter case find the files.
  MergeOutcome outcome = appendPdf(at("temp001.PDF"), at("temp002.pdf"));
  EXPECT_EQ(outcome.result, StitchResult::Success) << outcome.note;
  EXPECT_EQ(test::pageWidths(at("temp001.pdf")), (std::vector<int>{101, 102, 201, 202, 203}));
  EXPECT_EQ(sys::readFile(at("TEMP002.PDF")), second);
  // Merging onto a merged file keeps going (the rounds of a larger document).
  put("temp003.pdf", test::tinyPdf({301}));
  EXPECT_EQ(appendPdf(at("temp001.pdf"), at("temp003.pdf")).result, StitchResult::Success);
  EXPECT_EQ(test::pageWidths(at("temp001.pdf")), (std::vector<int>{101, 102, 201, 202, 203, 301}));
  EXPECT_EQ(sys::listFolder(dir, "*.stitching").size(), 0u);
}

TEST_F(PdfMergeTest, AMissingOrForeignPartIsReportedAndNothingChanges) {
  const std::string pdf = test::tinyPdf({101});
  struct Case {
    const char* name;
    std::optional<std::string> first, second;  // none: the file is missing
    StitchResult result;
  };
  const Case cases[] = {
      {"first missing", std::nullopt, pdf, StitchResult::FirstUnreadable},
      {"second missing", pdf, std::nullopt, StitchResult::SecondUnreadable},
      {"first not a PDF", std::string("just some text\r\n"), pdf, StitchResult::FirstUnreadable},
      {"second not a PDF", pdf, std::string("GIF89a"), StitchResult::SecondUnreadable},
      {"second empty", pdf, std::string(), StitchResult::SecondUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"a.pdf", "b.pdf"}) {
      if (sys::fileExists(at(name))) sys::deleteFile(at(name));
    }
    if (c.first) put("a.pdf", *c.first);
    if (c.second) put("b.pdf", *c.second);
    MergeOutcome outcome = appendPdf(at("a.pdf"), at("b.pdf"));
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_FALSE(outcome.note.empty());
    if (c.first) {
      EXPECT_EQ(sys::readFile(at("a.pdf")), *c.first);
    }
  }
}

TEST_F(PdfMergeTest, AFailedWriteLeavesTheFirstPartAsItWas) {
  const std::string first = test::tinyPdf({101});
  put("a.pdf", first);
  put("b.pdf", test::tinyPdf({201}));
  {
    sys::ScopedFault full(sys::Fault::DiskFull, dir);
    EXPECT_EQ(appendPdf(at("a.pdf"), at("b.pdf")).result, StitchResult::WriteFailed);
  }
  EXPECT_EQ(sys::readFile(at("a.pdf")), first);
  EXPECT_EQ(sys::listFolder(dir).size(), 2u);  // no half-written scratch file left
}

// The merged file replaces the first part as the file layer replaces a file: its
// mode stays, a read-only part is refused, links are neither read nor written.
TEST_F(PdfMergeTest, TheFirstPartKeepsItsModeAndNoLinkIsFollowed) {
  put("a.pdf", test::tinyPdf({101}));
  put("b.pdf", test::tinyPdf({201}));
  ASSERT_EQ(::chmod(at("a.pdf").c_str(), 0640), 0);
  // A link where the merge once wrote its scratch file, pointing outside.
  sys::test::ScratchFolder outside{"stitchoutside"};
  const std::string victim = sys::joinPath(outside.path, "victim");
  sys::writeFile(victim, "outside data");
  ASSERT_EQ(::symlink(victim.c_str(), at(".a.pdf.stitching").c_str()), 0);
  EXPECT_EQ(appendPdf(at("a.pdf"), at("b.pdf")).result, StitchResult::Success);
  EXPECT_EQ(test::pageWidths(at("a.pdf")), (std::vector<int>{101, 201}));
  struct stat st {};
  ASSERT_EQ(::stat(at("a.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(sys::readFile(victim), "outside data");

  // A read-only first part is refused and stays as it was.
  const std::string merged = sys::readFile(at("a.pdf"));
  sys::setAttributes(at("a.pdf"), sys::attr::ReadOnly);
  const MergeOutcome refused = appendPdf(at("a.pdf"), at("b.pdf"));
  EXPECT_EQ(refused.result, StitchResult::WriteFailed);
  EXPECT_EQ(refused.note, "First file is read-only");
  EXPECT_EQ(sys::readFile(at("a.pdf")), merged);

  // Parts that are links are not read (nor written through).
  sys::writeFile(sys::joinPath(outside.path, "part.pdf"), test::tinyPdf({301}));
  ASSERT_EQ(::symlink(sys::joinPath(outside.path, "part.pdf").c_str(), at("c.pdf").c_str()), 0);
  EXPECT_EQ(appendPdf(at("c.pdf"), at("b.pdf")).result, StitchResult::FirstUnreadable);
  EXPECT_EQ(appendPdf(at("b.pdf"), at("c.pdf")).result, StitchResult::SecondUnreadable);
  EXPECT_EQ(test::pageWidths(sys::joinPath(outside.path, "part.pdf")), (std::vector<int>{301}));
}

}  // namespace stitch

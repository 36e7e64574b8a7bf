// Lookups without regard to letter case: their cost does not grow with the folder,
// and what they find follows every change, whoever makes it.
#include "Platform/System/CaseIndex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <filesystem>

#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace sys {
namespace {

class CaseIndexTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return joinPath(scratch.path, name); }
  // Files made and changed with plain system calls, as another program would.
  static void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
  }
  test::ScratchFolder scratch{"caseindex"};
};

TEST_F(CaseIndexTest, LookupsInAFolderListItOnceWhateverItsSize) {
  for (int files : {10, 5000}) {
    const std::string folder = at("OUT" + std::to_string(files));
    createFolders(folder);
    for (int i = 0; i < files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/DOC%05d.PDF", i);
      touch(folder + name);
    }
    const uint64_t before = folderListings();
    for (int i = 0; i < 300; ++i) {
      const std::string name = "/new" + std::to_string(i) + ".pdf";
      EXPECT_FALSE(fileExists(folder + name));
      writeFile(folder + name, "%PDF");
      EXPECT_TRUE(fileExists(folder + "/NEW" + std::to_string(i) + ".PDF"));
      EXPECT_EQ(resolvePath(folder + "/doc00007.pdf"), folder + "/DOC00007.PDF");
    }
    EXPECT_LE(folderListings() - before, 1u) << files << " files";
  }
}

TEST_F(CaseIndexTest, WhatALookupFindsFollowsEveryChange) {
  const std::string f = at("Hub");
  createFolders(f);
  EXPECT_EQ(resolvePath(at("hub/page.tif")), f + "/page.tif");  // indexed while empty

  struct Step {
    std::function<void()> change;
    std::string lookup;
    std::string expected;
  };
  const std::vector<Step> steps = {
      {[&] { touch(f + "/Page.TIF"); }, "page.tif", "Page.TIF"},
      {[&] { std::filesystem::rename(f + "/Page.TIF", f + "/PAGE2.tif"); }, "page.tif", "page.tif"},
      {[] {}, "Page2.TIF", "PAGE2.tif"},
      {[&] { ::unlink((f + "/PAGE2.tif").c_str()); }, "page2.tif", "page2.tif"},
      // Names that differ only in case: the first in byte order.
      {[&] { touch(f + "/b.txt"); touch(f + "/B.txt"); }, "B.TXT", "B.txt"},
      {[&] { ::unlink((f + "/B.txt").c_str()); }, "B.TXT", "b.txt"},
      {[&] { std::filesystem::create_directory(f + "/Sub"); }, "SUB", "Sub"},
      // A file moved in from elsewhere.
      {[&] { touch(at("outside.job")); std::filesystem::rename(at("outside.job"), f + "/Doc.JOB"); }, "doc.job",
       "Doc.JOB"},
      // The folder itself replaced by another of the same name.
      {[&] {
         std::filesystem::rename(f, at("Old"));
         std::filesystem::create_directory(f);
         touch(f + "/X.TXT");
       },
       "doc.job", "doc.job"},
      {[] {}, "x.txt", "X.TXT"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].change();
    EXPECT_EQ(resolvePath(at("hub/" + steps[i].lookup)), f + "/" + steps[i].expected) << "step " << i;
  }
}

// A forked child keeps looking up in the parent's folders: neither may take the
// other's news of a change.
TEST_F(CaseIndexTest, AForkedChildAndItsParentEachSeeEveryChange) {
  const std::string f = at("Watched");
  createFolders(f);
  EXPECT_FALSE(fileExists(f + "/x"));  // the parent's index
  const pid_t child = ::fork();
  if (child == 0) {
    touch(f + "/Child.END");
    const bool ok = resolvePath(f + "/child.end") == f + "/Child.END";
    touch(f + "/Late.END");
    ::_exit(ok && resolvePath(f + "/LATE.end") == f + "/Late.END" ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  touch(f + "/Parent.END");
  EXPECT_EQ(resolvePath(f + "/parent.end"), f + "/Parent.END");
  EXPECT_EQ(resolvePath(f + "/CHILD.END"), f + "/Child.END");
  EXPECT_EQ(resolvePath(f + "/late.end"), f + "/Late.END");
}

}  // namespace
}  // namespace sys

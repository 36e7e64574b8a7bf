#include "Platform/System/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/System/Faults.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace sys {

using test::errorOf;

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void TearDown() override { clearFaults(); }
  std::string at(const std::string& name) const { return joinPath(dir, name); }
  test::ScratchFolder scratch{"fs"};
  std::string dir = scratch.path;
};

}  // namespace

TEST_F(FileSystemTest, NamesThatDifferOnlyInLetterCaseResolve) {
  createFolders(at("WorkFlows/Docs"));
  writeFile(at("WorkFlows/Docs/Page.TIF"), "x");
  EXPECT_EQ(resolvePath(at("workflows/DOCS/page.tif")), at("WorkFlows/Docs/Page.TIF"));
  EXPECT_EQ(resolvePath(at("workflows/new/a.txt")), at("WorkFlows/new/a.txt"));
  EXPECT_TRUE(fileExists(at("WORKFLOWS/docs/PAGE.tif")));
  EXPECT_TRUE(folderExists(at("workflows/docs")));
  EXPECT_FALSE(fileExists(at("workflows/docs")));
  // Writing through another spelling writes the existing file.
  writeFile(at("WORKFLOWS/DOCS/PAGE.TIF"), "yz");
  EXPECT_EQ(readFile(at("WorkFlows/Docs/Page.TIF")), "yz");
  EXPECT_EQ(listFolder(at("workflows/docs")).size(), 1u);
}

// The forms a path to a last name not found as written takes: the folder that
// holds it exists as written (only the last name is looked for), or does not (each
// name from the root), spelled with doubled separators, dots or relative.
TEST_F(FileSystemTest, APathWhoseLastNameIsSpelledOtherwiseResolvesInEveryForm) {
  createFolders(at("Hub/Out"));
  writeFile(at("Hub/Out/Doc.PDF"), "x");
  const struct {
    std::string given, expected;
  } cases[] = {
      {at("Hub/Out/doc.pdf"), at("Hub/Out/Doc.PDF")},
      {at("Hub/Out/new.pdf"), at("Hub/Out/new.pdf")},
      {at("hub/out/DOC.pdf"), at("Hub/Out/Doc.PDF")},
      {at("hub/out/new.pdf"), at("Hub/Out/new.pdf")},
      {at("Hub//Out/doc.pdf"), at("Hub/Out/Doc.PDF")},
      {at("Hub/Out//doc.pdf"), at("Hub/Out/Doc.PDF")},
      {at("Hub/Out//new.pdf"), at("Hub/Out/new.pdf")},
      {at("Hub/./Out/doc.pdf"), at("Hub/./Out/Doc.PDF")},
      {at("Hub/Out/../Out/doc.pdf"), at("Hub/Out/../Out/Doc.PDF")},
      {at("Hub/Out/doc.pdf/"), at("Hub/Out/Doc.PDF/")},
      {at("Hub/Out/none/doc.pdf"), at("Hub/Out/none/doc.pdf")},
  };
  for (const auto& c : cases) EXPECT_EQ(resolvePath(c.given), c.expected) << c.given;

  const std::string previous = currentFolder();
  setCurrentFolder(dir);
  EXPECT_EQ(resolvePath("Hub/Out/DOC.pdf"), "Hub/Out/Doc.PDF");
  EXPECT_EQ(resolvePath("hub/Out/new.pdf"), "Hub/Out/new.pdf");
  setCurrentFolder(previous);
}

// Test processes running side by side create their shared root at the same time.
TEST_F(FileSystemTest, FoldersCreatedAtOnceByManyThreadsAllSucceed) {
  for (int round = 0; round < 20; ++round) {
    const std::string deep = at("r" + std::to_string(round) + "/a/b/c");
    std::vector<std::thread> threads;
    std::vector<int> failed(8, 0);
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        try {
          createFolders(deep);
        } catch (const rt::Error&) {
          failed[t] = 1;
        }
      });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failed, std::vector<int>(8, 0));
    EXPECT_TRUE(folderExists(deep));
  }
}

TEST_F(FileSystemTest, ListingMatchesWithoutCaseAndReportsAttributesAndTimes) {
  writeFile(at("b_STATE.DBF"), "12345");
  writeFile(at("a_state.dbf"), "1");
  writeFile(at("notes.txt"), "");
  createFolder(at("C.DBF"));
  setAttributes(at("a_state.dbf"), attr::Hidden | attr::ReadOnly);
  WallTime stamp = VirtualClock::defaultStart();
  setLastWriteTime(at("b_STATE.DBF"), stamp);

  auto entries = listFolder(dir, "*.dbf");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a_state.dbf");
  EXPECT_EQ(entries[0].attributes, attr::Hidden | attr::ReadOnly);
  EXPECT_EQ(entries[1].name, "b_STATE.DBF");
  EXPECT_EQ(entries[1].attributes, attr::Normal);
  EXPECT_EQ(entries[1].size, 5);
  EXPECT_EQ(entries[1].lastWrite, stamp);
  EXPECT_TRUE(entries[2].isFolder());
  EXPECT_EQ(lastWriteTime(at("B_state.dbf")), stamp);
  EXPECT_EQ(fileSize(at("b_state.dbf")), 5);
  EXPECT_EQ(errorOf([&] { listFolder(at("missing")); }), rt::err::PathNotFound);
}

TEST_F(FileSystemTest, LinksAreNeverFollowed) {
  test::ScratchFolder outsideFolder("outside");
  const std::string& outside = outsideFolder.path;
  writeFile(joinPath(outside, "keep.txt"), "keep");
  std::filesystem::create_directory_symlink(outside, at("link"));
  auto entries = listFolder(dir);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].attributes, attr::Link);
  EXPECT_EQ(errorOf([&] { removeFolder(at("link")); }), rt::err::PathFileAccess);
  deleteFile(at("link"));
  EXPECT_EQ(readFile(joinPath(outside, "keep.txt")), "keep");
}

// A holder removes its lock file before releasing it, so a writer waiting on that
// file finds it gone from the path; a file put at the path meanwhile stays.
TEST_F(FileSystemTest, AHeldLockFileIsRemovedWhileStillHeld) {
  {
    LockedFile held(at("Submission.LCK"));
    held.remove();
    EXPECT_FALSE(pathExists(at("Submission.LCK")));
    LockedFile next(at("Submission.LCK"));  // a new file at the path, free at once
    EXPECT_TRUE(pathExists(at("Submission.LCK")));
  }
  LockedFile held(at("WF.LCK"));
  writeFile(at("new.lck"), "other");
  std::filesystem::rename(at("new.lck"), at("WF.LCK"));
  held.remove();
  EXPECT_EQ(readFile(at("WF.LCK")), "other");
}

TEST_F(FileSystemTest, DeleteRefusesReadOnlyLockedAndFaultedFiles) {
  writeFile(at("ro.txt"), "");
  setAttributes(at("ro.txt"), attr::ReadOnly);
  EXPECT_EQ(errorOf([&] { deleteFile(at("ro.txt")); }), rt::err::PathFileAccess);
  EXPECT_EQ(errorOf([&] { writeFile(at("ro.txt"), "x"); }), rt::err::PathFileAccess);
  setAttributes(at("ro.txt"), attr::Normal);
  deleteFile(at("ro.txt"));

  {
    LockedFile held(at("WF.LCK"));
    EXPECT_TRUE(isLockedByOthers(at("wf.lck")));
    EXPECT_EQ(errorOf([&] { deleteFile(at("wf.lck")); }), rt::err::PathFileAccess);
    EXPECT_EQ(errorOf([&] { LockedFile second(at("WF.LCK")); }), rt::err::PermissionDenied);
  }
  EXPECT_FALSE(isLockedByOthers(at("WF.LCK")));
  deleteFile(at("WF.LCK"));  // a lock file nobody holds is stale and goes

  writeFile(at("keep.txt"), "");
  ScopedFault refuse(Fault::RefuseDelete, at("keep.txt"));
  EXPECT_EQ(errorOf([&] { deleteFile(at("keep.txt")); }), rt::err::PathFileAccess);
  EXPECT_EQ(errorOf([&] { deleteFile(at("missing.txt")); }), rt::err::FileNotFound);
}

TEST_F(FileSystemTest, FaultsOfAFullDiskAndAReadOnlyFolder) {
  createFolder(at("full"));
  createFolder(at("ro"));
  writeFile(at("ro/old.txt"), "old");
  writeFile(at("src.txt"), "data");
  ScopedFault full(Fault::DiskFull, at("full"));
  ScopedFault readOnly(Fault::ReadOnlyFolder, at("ro"));
  EXPECT_EQ(errorOf([&] { writeFile(at("full/a.txt"), "x"); }), rt::err::DiskFull);
  EXPECT_EQ(errorOf([&] { copyFile(at("src.txt"), at("full/a.txt")); }), rt::err::DiskFull);
  EXPECT_EQ(freeSpace(at("full")), 0);
  EXPECT_GT(freeSpace(dir), 0);
  EXPECT_EQ(errorOf([&] { writeFile(at("ro/new.txt"), "x"); }), rt::err::PathFileAccess);
  EXPECT_EQ(errorOf([&] { deleteFile(at("ro/old.txt")); }), rt::err::PathFileAccess);
  EXPECT_EQ(errorOf([&] { createFolder(at("ro/sub")); }), rt::err::PathFileAccess);
  EXPECT_EQ(errorOf([&] { moveFile(at("src.txt"), at("ro/src.txt")); }), rt::err::PathFileAccess);
}

// Faults that only a careful writer or reader sees: a write error reported when
// the data is written back, and a file the user may not read.
TEST_F(FileSystemTest, DelayedWriteErrorsAndUnreadableFiles) {
  createFolder(at("share"));
  ScopedFault late(Fault::DelayedWriteFails, at("share"));
  EXPECT_NO_THROW(writeFile(at("share/plain.txt"), "x"));  // the write seemed to succeed
  EXPECT_EQ(errorOf([&] { writeFileThrough(at("share/through.txt"), "x"); }), 61);
  {
    ScopedFault closing(Fault::CloseFails, at("closing.txt"));
    EXPECT_EQ(errorOf([&] { writeFileThrough(at("closing.txt"), "x"); }), 57);
  }
  writeFileThrough(at("through.txt"), "data");
  EXPECT_EQ(readFile(at("through.txt")), "data");

  ScopedFault unreadable(Fault::RefuseRead, at("through.txt"));
  EXPECT_EQ(errorOf([&] { readFile(at("through.txt")); }), rt::err::PermissionDenied);
  EXPECT_EQ(errorOf([&] { FileReader reader(at("through.txt")); }), rt::err::PermissionDenied);
  EXPECT_TRUE(fileExists(at("through.txt")));
}

TEST_F(FileSystemTest, OnlyARegularFileThatOpensForReadingCounts) {
  writeFile(at("Plain.txt"), "x");
  createFolder(at("folder"));
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);  // its open would wait for a writer
  std::filesystem::create_symlink(at("Plain.txt"), at("link"));
  EXPECT_TRUE(fileOpensForReading(at("Plain.txt")));
  EXPECT_TRUE(fileOpensForReading(at("plain.TXT")));
  EXPECT_TRUE(fileOpensForReading(at("link")));
  EXPECT_FALSE(fileOpensForReading(at("pipe")));
  EXPECT_FALSE(fileOpensForReading(at("folder")));
  EXPECT_FALSE(fileOpensForReading(at("missing")));
  EXPECT_FALSE(fileOpensForReading(""));
  ScopedFault unreadable(Fault::RefuseRead, at("Plain.txt"));
  EXPECT_FALSE(fileOpensForReading(at("Plain.txt")));
}

TEST_F(FileSystemTest, CopyMoveAndFoldersFollowTheOriginalsErrors) {
  writeFile(at("a.txt"), "abc");
  setAttributes(at("a.txt"), attr::Hidden);
  copyFile(at("A.TXT"), at("b.txt"));
  EXPECT_EQ(readFile(at("b.txt")), "abc");
  EXPECT_EQ(attributes(at("b.txt")), attr::Hidden);
  EXPECT_EQ(lastWriteTime(at("b.txt")), lastWriteTime(at("a.txt")));
  EXPECT_EQ(errorOf([&] { moveFile(at("a.txt"), at("B.TXT")); }), rt::err::FileExists);
  EXPECT_EQ(errorOf([&] { copyFile(at("a.txt"), at("A.txt")); }), rt::err::PermissionDenied);
  EXPECT_EQ(readFile(at("a.txt")), "abc");
  moveFile(at("b.txt"), at("B.TXT"));
  EXPECT_EQ(listFolder(dir, "b.*")[0].name, "B.TXT");
  moveFile(at("a.txt"), at("c.txt"));
  EXPECT_FALSE(fileExists(at("a.txt")));
  EXPECT_EQ(errorOf([&] { moveFile(at("a.txt"), at("d.txt")); }), rt::err::FileNotFound);
  EXPECT_EQ(errorOf([&] { copyFile(at("a.txt"), at("d.txt")); }), rt::err::FileNotFound);

  createFolder(at("sub"));
  EXPECT_EQ(errorOf([&] { createFolder(at("SUB")); }), rt::err::PathFileAccess);
  EXPECT_EQ(errorOf([&] { createFolder(at("x/y")); }), rt::err::PathNotFound);
  writeFile(at("sub/f"), "");
  EXPECT_EQ(errorOf([&] { removeFolder(at("sub")); }), rt::err::PathFileAccess);
  deleteFile(at("sub/f"));
  removeFolder(at("Sub"));
  EXPECT_EQ(errorOf([&] { removeFolder(at("sub")); }), rt::err::PathNotFound);
  EXPECT_EQ(errorOf([&] { attributes(at("sub")); }), rt::err::FileNotFound);
  createFolders(at("p/q/r"));
  EXPECT_TRUE(folderExists(at("P/Q/R")));
}

// A link, FIFO or device planted where a file is expected (a page, a ticket, an
// output) is refused at once: nothing is read through it, written through it,
// or blocked on.
// What is asked of a name is answered by what it names: a link by its target,
// whatever spelling reached it; a name spelled otherwise by the file it resolves to.
TEST_F(FileSystemTest, ALinkIsAskedAboutThroughItsTarget) {
  writeFile(at("Plain.txt"), "12345");
  createFolder(at("Folder"));
  std::filesystem::create_symlink(at("Plain.txt"), at("ToFile"));
  std::filesystem::create_directory_symlink(at("Folder"), at("ToFolder"));
  std::filesystem::create_symlink(at("gone.txt"), at("Dangling"));

  struct Case {
    const char* name;
    bool path, file, folder;
  };
  const Case cases[] = {
      {"ToFile", true, true, false},    {"tofile", true, true, false},   {"ToFolder", true, false, true},
      {"TOFOLDER", true, false, true},  {"Dangling", false, false, false}, {"dangling", false, false, false},
      {"plain.TXT", true, true, false}, {"folder", true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathExists(at(c.name)), c.path) << c.name;
    EXPECT_EQ(fileExists(at(c.name)), c.file) << c.name;
    EXPECT_EQ(folderExists(at(c.name)), c.folder) << c.name;
  }
  EXPECT_EQ(fileSize(at("ToFile")), 5);
  EXPECT_EQ(fileSize(at("tofile")), 5);
  EXPECT_EQ(lastWriteTime(at("ToFile")), lastWriteTime(at("Plain.txt")));
  EXPECT_EQ(errorOf([&] { fileSize(at("Dangling")); }), 53);
  EXPECT_EQ(attributes(at("ToFile")), attr::Link);
  EXPECT_EQ(attributes(at("tofile")), attr::Link);

  EXPECT_EQ(readFile(at("plain.TXT")), "12345");
  EXPECT_EQ(FileReader(at("PLAIN.txt")).size(), 5);
  deleteFile(at("DANGLING"));
  EXPECT_FALSE(std::filesystem::is_symlink(at("Dangling")));
  EXPECT_EQ(errorOf([&] { deleteFile(at("Dangling")); }), 53);
}

TEST_F(FileSystemTest, OnlyRegularFilesAreReadOrWrittenAndNeverThroughALink) {
  test::ScratchFolder outsideFolder("outside");
  const std::string target = joinPath(outsideFolder.path, "target.txt");
  writeFile(target, "outside");
  std::filesystem::create_symlink(target, at("link.txt"));
  const std::string created = joinPath(outsideFolder.path, "created.txt");
  std::filesystem::create_symlink(created, at("dangling"));
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  writeFile(at("plain.txt"), "plain");

  struct Case {
    const char* what;
    std::function<void()> op;
  };
  const Case cases[] = {
      {"read a link", [&] { readFile(at("link.txt")); }},
      {"read a FIFO", [&] { readFile(at("fifo")); }},
      {"read a device", [&] { readFile("/dev/zero"); }},
      {"read a folder", [&] { readFile(dir); }},
      {"read a link in pieces", [&] { FileReader reader(at("link.txt")); }},
      {"read a FIFO in pieces", [&] { FileReader reader(at("fifo")); }},
      {"write over a link", [&] { writeFile(at("link.txt"), "x"); }},
      {"write over a FIFO", [&] { writeFile(at("fifo"), "x"); }},
      {"append to a link", [&] { appendFile(at("link.txt"), "x"); }},
      {"append to a FIFO", [&] { appendFile(at("fifo"), "x"); }},
      {"copy from a link", [&] { copyFile(at("link.txt"), at("copy.txt")); }},
      {"copy onto a link", [&] { copyFile(at("plain.txt"), at("link.txt")); }},
      {"hold a link", [&] { LockedFile held(at("link.txt")); }},
      {"rewrite a link", [&] { rewriteFileLocked(at("link.txt"), [](const std::string&) { return "x"; }); }},
      // A link whose target is missing must not create the target either.
      {"write over a dangling link", [&] { writeFile(at("dangling"), "x"); }},
      {"write through a dangling link", [&] { writeFileThrough(at("dangling"), "x"); }},
      {"append to a dangling link", [&] { appendFile(at("dangling"), "x"); }},
      {"hold a dangling link", [&] { LockedFile held(at("dangling")); }},
      {"rewrite a dangling link", [&] { rewriteFileLocked(at("dangling"), [](const std::string&) { return "x"; }); }},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.op), 75) << c.what;
  EXPECT_EQ(readFile(target), "outside");
  EXPECT_FALSE(std::filesystem::exists(created));
  EXPECT_FALSE(fileExists(at("copy.txt")));
  EXPECT_EQ(errorOf([&] { readFile(at("missing.txt")); }), 53);
}

// A writer names itself in the new file it writes beside the target, so that
// after it was killed midway it removes what it left, and nothing of others.
// A file written from pieces holds them one after the other: empty pieces, more
// pieces than one gathering write takes, an existing target replaced as a
// whole-string write replaces it, with or without an owner.
TEST_F(FileSystemTest, AFileWrittenFromPiecesHoldsThemInOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 150; ++i) texts.push_back(i % 3 == 0 ? std::string() : std::to_string(i) + ",");
  texts.push_back(std::string(300000, 'x'));
  std::string whole;
  std::vector<std::string_view> parts;
  for (const std::string& t : texts) {
    whole += t;
    parts.push_back(t);
  }
  writeFile(at("out.pdf"), "old");
  writeFileParts(at("OUT.pdf"), parts);
  EXPECT_EQ(readFile(at("out.pdf")), whole);
  writeFileParts(at("owned.pdf"), {"a", "", "bc"}, "S1");
  EXPECT_EQ(readFile(at("owned.pdf")), "abc");
  writeFileParts(at("none.pdf"), {});
  EXPECT_EQ(readFile(at("none.pdf")), "");
  EXPECT_EQ(listFolder(dir).size(), 3u);  // nothing left beside them
  EXPECT_EQ(errorOf([&] { writeFileParts(at("x.pdf"), {"x"}, "../S1"); }), 5);
}

TEST_F(FileSystemTest, AWritersLeftoversAreFoundByItsName) {
  writeFileAs(at("out.pdf"), "whole", "S1");
  EXPECT_EQ(readFile(at("out.pdf")), "whole");
  EXPECT_EQ(listFolder(dir).size(), 1u);  // nothing left beside it
  EXPECT_EQ(errorOf([&] { writeFileAs(at("x.pdf"), "x", "../S1"); }), 5);

  const std::vector<std::string> own = {".a.pdf.qortmp-S1-0123abcd", ".b.pdf.qortmp-S1-deadbeef"};
  const std::vector<std::string> kept = {".a.pdf.qortmp-S1-B-0123abcd", ".a.pdf.qortmp-0123abcd",
                                         ".a.pdf.qortmp-S2-0123abcd", ".a.pdf.qortmp-S1-0123", "a.pdf.qortmp-S1"};
  for (const std::string& name : own) writeFile(at(name), "half");
  for (const std::string& name : kept) writeFile(at(name), "other");
  std::filesystem::create_symlink(at("out.pdf"), at(".c.pdf.qortmp-S1-0123abcd"));
  EXPECT_EQ(removeTemporaryFiles(dir, "S1"), 2);
  for (const std::string& name : own) EXPECT_FALSE(pathExists(at(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fileExists(at(name))) << name;
  EXPECT_TRUE(attributes(at(".c.pdf.qortmp-S1-0123abcd")) & attr::Link);
  EXPECT_EQ(readFile(at("out.pdf")), "whole");
}

// A name as long as a name may be is written through a new file beside it whose
// name is cut to fit, never inside a character, and still found by its owner's mark.
TEST_F(FileSystemTest, TheLongestNamesAreWrittenThroughANewFileThatFits) {
  std::string accented;
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";  // U+00E9, 250 bytes
  for (const std::string& name : {std::string(255, 'A'), accented + ".pdf"}) {
    writeFileAs(at(name), "whole", "S1");
    EXPECT_EQ(readFile(at(name)), "whole");
  }
  EXPECT_EQ(listFolder(dir).size(), 2u);
  std::string temp;
  const int fd = createReplacement(AT_FDCWD, at(accented + ".pdf"), "S1", temp);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string name = fileNameOf(temp);
  EXPECT_EQ(name.size(), 254u);  // the cut falls before a character, not inside one
  EXPECT_EQ(name.substr(0, 1 + 234), "." + accented.substr(0, 234));
  EXPECT_EQ(removeTemporaryFiles(dir, "S1"), 1);
}

// A file's identity changes when another file takes its name.
TEST_F(FileSystemTest, AFileReplacedUnderItsNameIsAnotherFile) {
  writeFile(at("out.pdf"), "mine");
  const FileIdentity mine = fileIdentity(at("out.pdf"));
  EXPECT_EQ(fileIdentity(at("out.pdf")), mine);
  writeFile(at("out.pdf"), "another's");
  EXPECT_FALSE(fileIdentity(at("out.pdf")) == mine);
  EXPECT_EQ(errorOf([&] { fileIdentity(at("missing.pdf")); }), 53);
}

// A file read in pieces gives the bytes at each place asked, fewer only where it
// ends, and keeps the size it had when it was opened.
TEST_F(FileSystemTest, AFileIsReadInPiecesAtChosenPlaces) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>('a' + i % 26);
  writeFile(at("doc.pdf"), bytes);
  FileReader reader(at("Doc.PDF"));
  EXPECT_EQ(reader.size(), 20000);
  struct Case {
    int64_t offset;
    size_t length, got;
  };
  const Case cases[] = {{0, 10, 10}, {4090, 20, 20}, {19990, 20, 10}, {20000, 5, 0}, {25000, 5, 0}, {1, 19999, 19999}};
  for (const Case& c : cases) {
    std::string out(c.length, '\0');
    EXPECT_EQ(reader.readAt(c.offset, out.data(), c.length), c.got) << c.offset;
    EXPECT_EQ(out.substr(0, c.got), bytes.substr(static_cast<size_t>(std::min<int64_t>(c.offset, 20000)), c.got))
        << c.offset;
  }
  appendFile(at("doc.pdf"), "more");
  EXPECT_EQ(reader.size(), 20000);
  EXPECT_EQ(errorOf([&] { FileReader missing(at("missing.pdf")); }), 53);
}

TEST_F(FileSystemTest, ReadsFromOutsideTakeASizeBound) {
  writeFile(at("ticket.job"), std::string(100, 'x'));
  EXPECT_EQ(readFile(at("ticket.job"), 100).size(), 100u);
  EXPECT_EQ(errorOf([&] { readFile(at("ticket.job"), 99); }), 75);
}

// A write goes to a new file beside the target that is renamed over it: a reader
// that holds the old file keeps reading the old content whole, the target keeps
// its mode, and nothing is left beside it.
TEST_F(FileSystemTest, WritesReplaceTheTargetWholeAndKeepItsMode) {
  writeFile(at("out.pdf"), "old content");
  ASSERT_EQ(::chmod(at("out.pdf").c_str(), 0640), 0);
  setAttributes(at("out.pdf"), attr::Hidden);
  int held = ::open(at("out.pdf").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);

  writeFile(at("out.pdf"), "new");
  char buf[32] = {};
  EXPECT_EQ(::pread(held, buf, sizeof buf - 1, 0), 11);
  EXPECT_STREQ(buf, "old content");
  ::close(held);
  EXPECT_EQ(readFile(at("out.pdf")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(at("out.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(attributes(at("out.pdf")), attr::Hidden);

  copyFile(at("out.pdf"), at("copy.pdf"));
  writeFile(at("src.txt"), "copied");
  copyFile(at("src.txt"), at("copy.pdf"));
  EXPECT_EQ(readFile(at("copy.pdf")), "copied");
  EXPECT_EQ(listFolder(dir).size(), 3u);  // out.pdf, copy.pdf, src.txt: no temporary left
}

TEST_F(FileSystemTest, AFileHeldWithALockIsNotReplaced) {
  writeFile(at("Submission.LCK"), "");
  LockedFile held(at("Submission.LCK"));
  held.write("mine");
  EXPECT_EQ(errorOf([&] { writeFile(at("Submission.LCK"), "theirs"); }), 75);
  EXPECT_EQ(readFile(at("Submission.LCK")), "mine");
}

TEST(FoldersTest, PrivateFoldersAreTheUsersOnly) {
  for (const std::string& folder : {privateRoot(), tempFolder(), configFolder()}) {
    EXPECT_TRUE(folderExists(folder)) << folder;
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all)
        << folder;
  }
  EXPECT_EQ(parentFolder(tempFolder()), systemFolder());
  std::string a = createWorkingFolder("job");
  std::string b = createWorkingFolder("job");
  EXPECT_NE(a, b);
  EXPECT_EQ(parentFolder(a), tempFolder());
  EXPECT_EQ(errorOf([] { createWorkingFolder("../x"); }), rt::err::BadFileName);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
  // A root that anyone may enter is made private again.
  std::string temp = tempFolder();
  std::filesystem::permissions(temp, std::filesystem::perms::all);
  tempFolder();
  EXPECT_EQ(std::filesystem::status(temp).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A file extended by its only writer: only when it still has the length the
// writer read, and a write that fails halfway leaves it as it was (here a file
// size limit in a child process stops the write after a few bytes).
TEST_F(FileSystemTest, AFileIsExtendedOnlyAtItsKnownLengthAndCutBackWhenTheWriteFails) {
  writeFile(at("doc.pdf"), "0123456789");
  extendFile(at("doc.pdf"), 10, "abc");
  EXPECT_EQ(readFile(at("doc.pdf")), "0123456789abc");
  // Changed since it was read: refused, untouched.
  EXPECT_EQ(errorOf([&] { extendFile(at("doc.pdf"), 10, "xyz"); }), 75);
  EXPECT_EQ(readFile(at("doc.pdf")), "0123456789abc");
  // A link in its place is not followed.
  ASSERT_EQ(::symlink(at("doc.pdf").c_str(), at("link.pdf").c_str()), 0);
  EXPECT_EQ(errorOf([&] { extendFile(at("link.pdf"), 13, "xyz"); }), 75);
  EXPECT_EQ(readFile(at("doc.pdf")), "0123456789abc");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 0;
    try {
      extendFile(at("doc.pdf"), 13, std::string(100, 'z'));
    } catch (const rt::Error&) {
      code = 1;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the write failed
  EXPECT_EQ(readFile(at("doc.pdf")), "0123456789abc");
}

}  // namespace sys

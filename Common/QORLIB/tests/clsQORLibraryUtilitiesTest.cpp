// The utility members of the library's global object, reached as clients reach
// it: the application object of its program identifier, through the registry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "Common/QORLIB/clsQORLibrary.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/HelpService.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/tests/TestSupport.h"

namespace qorlib {
namespace {

// Checks the library's utility members one group at a time: error texts, names and paths,
// collections, tab keys, message boxes, help calls, the program-name check, and work on files and
// folders. library() fetches the global object through its program identifier, and errorNumberOf()
// turns a raised runtime error into a number to compare. Services such as dialogs and help are
// replaced by recording ones through fixtures, which take them out again after each test. The file
// tests work in private folders, with a second folder outside the tree that must come through
// untouched.
rt::Ref<_clsQORLibrary> library() {
  rt::Ref<_clsQORLibrary> lib = rt::queryInterface<_clsQORLibrary>(rt::GlobalObject(kProgIdQORLibrary));
  if (!lib) throw std::logic_error("the library's global object has not the expected interface");
  return lib;
}

// Returns 0 when the call raises nothing, so a missing error shows up as a wrong number.
// Exceptions of other types pass through and fail the test.
int32_t errorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(QORGetErrorMessage, GivesTheTextOfEachLibraryNumber) {
  struct Case {
    uint32_t number;
    const char* text;
  };
  // The numbers with a text of their own run from 0x80040001 to 0x8004000B. The neighbours on both
  // sides, 0x80040000 and 0x8004000C, give the unknown-error text, and 0 gives an empty one.
  const Case cases[] = {
      {0, ""},
      {0x80040000u, "An unknown error occurred."},
      {5, "An unknown error occurred."},
      {0x80040001u,
       "QOR INTERNAL ERROR: You have passed in a path of less than 4 characters.  Such a path can only be an entire "
       "drive (e.g., C:\\).  RmDirRecursive() was specifically designed not to delete entire drives.  Please change "
       "the appropriate code."},
      {0x80040002u, "Invalid time format."},
      {0x80040003u,
       "QOR INTERNAL ERROR: You have attempted to use RmDirRecursive() to delete a relative path.  It is very "
       "dangerous to recursively delete relative paths.  Please find the place you made this call and make the path "
       "explict (e.g., change mydir to c:\\Program Files\\mydir)."},
      {0x80040004u,
       "QOR INTERNAL ERROR: You have reached an invalid case in a Select Case statement.  Please determine where the "
       "case is and ensure it is not entered."},
      {0x80040005u,
       "QOR INTERNAL ERROR: The specified property is read-only.  Locate the source of the error and remove the code "
       "that attempted this operation."},
      {0x80040006u,
       "QOR INTERNAL ERROR: You have attempted to use an object that is neither ReleaseData nor ReleaseSetupData to "
       "call a property from one of those objects.  Please update the code that attempted to use the "
       "method/property."},
      {0x80040007u,
       "The ProgID of the script you are attempting to upgrade is not supported for this script.  Please verify that "
       "you are upgrading from an Orvane Capture 2.x Brenmoor Release Script."},
      {0x80040008u,
       "The version number of the script you are attempting to upgrade is not supported for this script.  Please "
       "verify that you are upgrading from an Orvane Capture 2.x Brenmoor Release Script."},
      {0x80040009u, "The following Orvane Index Fields are not currently being used"},
      {0x8004000Au, "The following Orvane Batch Fields are not currently being used"},
      {0x8004000Bu, "QOR INTERNAL ERROR: You attempted to get or set the batch id and an error occurred."},
      {0x8004000Cu, "An unknown error occurred."},
      {0xFFFFFFFFu, "An unknown error occurred."},
  };
  auto lib = library();
  for (const Case& c : cases) {
    // The library takes signed 32-bit numbers, so 0x80040001 goes in as the negative number with
    // the same bits.
    int32_t n = static_cast<int32_t>(c.number);
    EXPECT_EQ(lib->QORGetErrorMessage(n), c.text) << std::hex << c.number;
  }
}

TEST(QORDirNameFromLong, GivesEightUpperCaseHexDigits) {
  struct Case {
    int32_t number;
    const char* name;
  };
  // The digits are those of the number's 32 bits in two's complement, filled up with zeros on the
  // left: 255 is 000000FF and -256 is FFFFFF00. A negative number thus needs no sign in the folder
  // name.
  const Case cases[] = {{0, "00000000"},        {255, "000000FF"},         {-1, "FFFFFFFF"},
                        {-256, "FFFFFF00"},     {INT32_MIN, "80000000"},   {INT32_MAX, "7FFFFFFF"},
                        {0x0ABCDEF1, "0ABCDEF1"}};
  auto lib = library();
  for (const Case& c : cases) EXPECT_EQ(lib->QORDirNameFromLong(c.number), c.name) << c.number;
  EXPECT_EQ(rt::CStr(rt::callMethod(lib.get(), "QORDirNameFromLong", {rt::Variant(int32_t{-2})})), "FFFFFFFE");
}

TEST(QORFolderFromPath, CutsAtTheLastSeparatorAfterTheFirstCharacter) {
  struct Case {
    const char* path;
    const char* folder;
  };
  // A separator in first place does not count, so "/a" has nothing to cut and comes back whole. In
  // "//srv" the last separator is the second character, and the cut leaves "/". A path that ends
  // in a separator loses just that one.
  const Case cases[] = {
      {"/a/b.txt", "/a"},  {"/a/b/", "/a/b"},  {"/", "/"},     {"/a", "/a"},
      {"a", "a"},          {"", ""},           {"a/b", "a"},   {"//srv/share/f.txt", "//srv/share"},
      {"//srv", "/"},      {"/é/ü.txt", "/é"},
  };
  auto lib = library();
  for (const Case& c : cases) EXPECT_EQ(lib->QORFolderFromPath(c.path), c.folder) << c.path;
}

TEST(QORImageTypeIsMultiPage, OnlyTheMultiPageTiffFormats) {
  auto lib = library();
  // The formats from 0 to 5 hold several pages; -1 and 6 in the next line are the nearest numbers
  // on either side.
  for (int32_t format : {0, 1, 2, 3, 4, 5}) EXPECT_TRUE(lib->QORImageTypeIsMultiPage(format)) << format;
  for (int32_t format : {-1, 6, 15, 995, 996, 999}) EXPECT_FALSE(lib->QORImageTypeIsMultiPage(format)) << format;
}

TEST(QORCStrToVBStr, TakesTheTextBeforeTheFirstNul) {
  auto lib = library();
  // The length is given because a string built from the literal alone would end at the first NUL,
  // and the text after it would not be tested.
  EXPECT_EQ(lib->QORCStrToVBStr(std::string("abc\0def\0", 8)), "abc");
  EXPECT_EQ(lib->QORCStrToVBStr(std::string("\0abc", 4)), "");
  // A text without a NUL is an error and is not returned as it stands.
  EXPECT_EQ(errorNumberOf([&] { lib->QORCStrToVBStr("no terminator"); }), rt::err::InvalidCall);
}

TEST(QORExistsInCollection, ComparesItemsAsTextWithLetterCase) {
  auto items = rt::make<rt::Collection>();
  items->Add(rt::Variant("Abc"));
  // The null item stands before the number 5 to show that the search goes past it without an
  // error.
  items->Add(rt::Variant::null());
  // The number is compared by its text, so a search for "5" finds it.
  items->Add(rt::Variant(int32_t{5}));
  auto lib = library();
  struct Case {
    const char* find;
    bool found;
  };
  const Case cases[] = {{"Abc", true}, {"abc", false}, {"5", true}, {"", false}, {"Abcd", false}};
  for (const Case& c : cases) {
    std::string find = c.find;
    EXPECT_EQ(lib->QORExistsInCollection(items.get(), find), c.found) << c.find;
  }
  std::string find = "x";
  EXPECT_EQ(errorNumberOf([&] { lib->QORExistsInCollection(nullptr, find); }), rt::err::ObjectNotSet);
}

// A tab control as hosts see it: two properties read by name.
class FakeTabs : public rt::Object {
 public:
  // Takes the two values as 16-bit numbers, the type in which the Tab and Tabs properties then
  // report them.
  FakeTabs(int16_t tab, int16_t tabs) : tab_(tab), tabs_(tabs) {}
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  // The map is built on first use and shared by all instances; invoke() passes in the object whose
  // values are to be read.
  static const rt::DispatchMap<FakeTabs>& members() {
    static const rt::DispatchMap<FakeTabs> map = [] {
      rt::DispatchMap<FakeTabs> m;
      m.property("Tab", 1, [](FakeTabs& o, std::vector<rt::Variant>&) { return rt::Variant(o.tab_); });
      m.property("Tabs", 2, [](FakeTabs& o, std::vector<rt::Variant>&) { return rt::Variant(o.tabs_); });
      return m;
    }();
    return map;
  }
  int16_t tab_, tabs_;
};

TEST(QORTabControlGetNext, MovesWithCtrlTabAndCtrlShiftTabAndWraps) {
  struct Case {
    int16_t tab, tabs, key, shift, next;
  };
  // Wrapping takes place only from the exact last or first tab. From tab 5 of 3 the next is
  // therefore 6, and from 3 of 3 the previous is 2. With one tab, number 0 is first and last at
  // once and so leads back to itself.
  const Case cases[] = {
      {0, 3, 9, 2, 1}, {2, 3, 9, 2, 0},  // Ctrl+Tab: next, 0 after the last
      {1, 3, 9, 3, 0}, {0, 3, 9, 3, 2},  // Ctrl+Shift+Tab: previous, the last before the first
      {0, 1, 9, 2, 0}, {0, 1, 9, 3, 0},  // a single tab stays where it is
      {1, 3, 9, 0, 0}, {1, 3, 9, 1, 0},  // Tab alone or with Shift: 0
      {1, 3, 13, 2, 0},                  // another key: 0
      {5, 3, 9, 2, 6}, {-1, 3, 9, 3, -2},  // outside the tabs: no wrap, just one on or back
      {3, 3, 9, 3, 2}, {-1, 3, 9, 2, 0},
  };
  auto lib = library();
  for (const Case& c : cases) {
    auto tabs = rt::make<FakeTabs>(c.tab, c.tabs);
    EXPECT_EQ(lib->QORTabControlGetNext(tabs.get(), c.key, c.shift), c.next)
        << "tab " << c.tab << " of " << c.tabs << ", key " << c.key << ", shift " << c.shift;
  }
  // The result is a 16-bit number, so one step on from 32767 overflows and raises an error instead
  // of turning negative.
  auto last = rt::make<FakeTabs>(int16_t{32767}, int16_t{3});
  EXPECT_EQ(errorNumberOf([&] { lib->QORTabControlGetNext(last.get(), 9, 2); }), rt::err::Overflow);
  // A collection has no property called Tab, and the failed lookup by name reaches the caller.
  auto noTabs = rt::make<rt::Collection>();
  EXPECT_EQ(errorNumberOf([&] { lib->QORTabControlGetNext(noTabs.get(), 9, 2); }), rt::err::NoSuchMember);
}

class WithScriptedDialogs : public ::testing::Test {
 protected:
  void SetUp() override { sys::setDialogs(&user); }
  void TearDown() override { sys::setDialogs(nullptr); }
  sys::ScriptedDialogs user;
};

TEST_F(WithScriptedDialogs, QORSettingsQuerySaveAsksYesNoCancelAndReturnsTheButton) {
  // The three answers are handed out in this order, one to each of the calls below.
  user.answerMessageBox(sys::mb::Yes);
  user.answerMessageBox(sys::mb::Cancel);
  user.answerMessageBox(sys::mb::No);
  auto lib = library();
  EXPECT_EQ(lib->QORSettingsQuerySave(), sys::mb::Yes);
  EXPECT_EQ(lib->QORSettingsQuerySave("PDF Setup"), sys::mb::Cancel);
  // Called by name without arguments, the member must fill in the default title just as the typed
  // call does.
  EXPECT_EQ(rt::CInt(rt::callMethod(lib.get(), "QORSettingsQuerySave")), sys::mb::No);

  auto asked = user.requests();
  ASSERT_EQ(asked.size(), 3u);
  // Prompt and style are the same for all three boxes; only the title depends on the argument.
  for (const auto& r : asked) {
    EXPECT_EQ(r.prompt, "Would you like to save the current settings?");
    EXPECT_EQ(r.style, 65571);
  }
  EXPECT_EQ(asked[0].title, "Save Settings");
  EXPECT_EQ(asked[1].title, "PDF Setup");
  EXPECT_EQ(asked[2].title, "Save Settings");
}

class WithRecordedHelp : public ::testing::Test {
 protected:
  // The help service is shared by the process, so the recorder is taken out again in TearDown
  // before it is destroyed.
  void SetUp() override { sys::setHelp(&recorder); }
  void TearDown() override { sys::setHelp(nullptr); }
  sys::RecordingHelp recorder;
};

TEST_F(WithRecordedHelp, HelpCallsReachTheHelpService) {
  auto lib = library();
  lib->QORHelpShow("/help/pack.hlp", 42);
  // The context number is left out here and must reach the service as 0.
  rt::callMethod(lib.get(), "QORHTMLHelpShow", {rt::Variant("/help/pack.chm")});
  auto seen = recorder.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, sys::HelpRequest::WinHelp);
  EXPECT_EQ(seen[0].file, "/help/pack.hlp");
  EXPECT_EQ(seen[0].contextId, 42);
  EXPECT_EQ(seen[1].kind, sys::HelpRequest::HtmlHelp);
  EXPECT_EQ(seen[1].file, "/help/pack.chm");
  EXPECT_EQ(seen[1].contextId, 0);
}

TEST_F(WithRecordedHelp, OnlyTheHtmlHelpCallFailsWithoutAHelpSystem) {
  // With no help system the older call does nothing, while the HTML call raises the error of a
  // missing library file.
  recorder.setAvailable(false);
  auto lib = library();
  EXPECT_NO_THROW(lib->QORHelpShow("/help/pack.hlp", 1));
  EXPECT_EQ(errorNumberOf([&] { lib->QORHTMLHelpShow("/help/pack.chm", 1); }), rt::err::FileNotFoundDll);
}

// A copy of this test program under the library's module name (letter case
// aside) runs this test again and reports through its exit code.
TEST(QORIsCompiled, TrueOnlyInAProgramNamedAfterTheLibrary) {
  constexpr const char* kExpected = "QORLIB_ISCOMPILED_EXPECTED";
  // The variable is set only for the copies started below, so finding it means that this process
  // is a copy. It checks its own name against the expected answer and returns at once; without the
  // return each copy would start further copies.
  if (const char* expected = std::getenv(kExpected)) {
    EXPECT_EQ(library()->QORIsCompiled(), std::string(expected) == "1");
    return;
  }
  // The test program runs under its own name here, which is not the library's.
  EXPECT_FALSE(library()->QORIsCompiled());

  const std::string dir = sys::createWorkingFolder("iscompiled");
  struct Case {
    // The whole file name counts, extension included: without ".exe", or with something after it,
    // the answer is false.
    const char* name;
    bool compiled;
  } cases[] = {{"QorLib4.exe", true}, {"QORLIB4.EXE", true}, {"QorLib4", false}, {"QorLib4.exe.old", false}};
  for (const Case& c : cases) {
    const std::string copy = sys::joinPath(dir, c.name);
    sys::copyFile(sys::runningProgramPath(), copy);
    ::setenv(kExpected, c.compiled ? "1" : "0", 1);
    // The filter limits the copy to this one test. The variable has to be set before the start,
    // because the copy takes over the environment at that moment, and it is cleared right after so
    // that this process stays the parent.
    auto program = sys::Process::start({copy, "--gtest_filter=QORIsCompiled.*"});
    ::unsetenv(kExpected);
    ASSERT_TRUE(program->wait(120000)) << c.name;
    // The copy's test result arrives as its exit code, 0 when the expectation held.
    EXPECT_EQ(program->exitCode(), 0) << c.name;
    // The first two names differ only in letter case, which the file layer ignores, so a copy left
    // behind could get in the way of the next one.
    sys::deleteFile(copy);
  }
  std::filesystem::remove_all(dir);
}

// Files and folders in a private working folder of the test.
class LibraryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = sys::createWorkingFolder("qorlib");
    outside = sys::createWorkingFolder("qorlib-outside");
    // This file is the witness for the removal tests: whatever is deleted under root, it must keep
    // its content.
    sys::writeFile(sys::joinPath(outside, "keep.txt"), "outside");
  }
  void TearDown() override {
    // Errors are collected here and not looked at, so a failed clean-up throws nothing and does
    // not hide the result of the test.
    std::error_code ignored;
    for (const std::string& dir : {root, outside}) {
      // Entries a failed removal left read-only are made writable before cleaning up.
      for (auto& e : std::filesystem::recursive_directory_iterator(dir, ignored))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
      std::filesystem::remove_all(dir, ignored);
    }
  }

  std::string at(const std::string& relative) const { return sys::joinPath(root, relative); }
  // Writes a file whose content is its own relative path. The attributes are set after the
  // writing, as a read-only file could not be filled any more.
  void file(const std::string& relative, uint32_t attributes = sys::attr::Normal) {
    sys::writeFile(at(relative), relative);
    if (attributes) sys::setAttributes(at(relative), attributes);
  }
  void folder(const std::string& relative) { sys::createFolders(at(relative)); }
  void link(const std::string& relative, const std::string& target) {
    // This call is also used for a link to a file, which on POSIX systems is made in the same way
    // as a link to a folder.
    std::filesystem::create_directory_symlink(target, at(relative));
  }

  std::string root, outside;
};

TEST_F(LibraryFiles, QORFileExistsOnlyForFilesThatCanBeOpened) {
  file("Report.TXT");
  folder("sub");
  auto lib = library();
  EXPECT_TRUE(lib->QORFileExists(at("Report.TXT")));
  EXPECT_TRUE(lib->QORFileExists(at("report.txt")));  // letter case is ignored by the file layer
  EXPECT_FALSE(lib->QORFileExists(at("sub")));
  EXPECT_FALSE(lib->QORFileExists(at("missing.txt")));
  EXPECT_FALSE(lib->QORFileExists(""));

  // A file this user may not read, and a FIFO (whose open would wait for a
  // writer): neither opens for reading.
  {
    // The fault lasts for this block and applies to this one path, so the file counts as missing
    // although it is still there.
    sys::ScopedFault unreadable(sys::Fault::RefuseRead, at("Report.TXT"));
    EXPECT_FALSE(lib->QORFileExists(at("Report.TXT")));
  }
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(lib->QORFileExists(at("pipe")));
}

// The real open, as a user without root's rights: a file whose mode lets this user
// read it exists, one that does not is no file to this user. The folder is made
// reachable for everyone, so only the file's own mode differs.
TEST(QORFileExistsAsAUser, AFileTheUserCannotReadDoesNotExist) {
  char folder[] = "/tmp/qorlib-unprivileged-XXXXXX";
  // The call replaces the X characters in the array itself, which is why folder is a writable
  // array and not a constant. The folder it makes is open to its owner alone, hence the change of
  // mode that follows.
  ASSERT_NE(::mkdtemp(folder), nullptr);
  ASSERT_EQ(::chmod(folder, 0755), 0);
  const std::string readable = std::string(folder) + "/open.txt", closed = std::string(folder) + "/closed.txt";
  sys::writeFile(readable, "x");
  sys::writeFile(closed, "x");
  ASSERT_EQ(::chmod(readable.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(closed.c_str(), 0600), 0);
  auto lib = library();
  // The helper hands back the answer as a number, 1 for true and 0 for false.
  EXPECT_EQ(sys::test::runAsUnprivilegedUser([&] { return lib->QORFileExists(readable); }), 1);
  EXPECT_EQ(sys::test::runAsUnprivilegedUser([&] { return lib->QORFileExists(closed); }), 0);
  std::filesystem::remove_all(folder);
}

TEST_F(LibraryFiles, QORTempDirGetIsThePrivateTemporaryFolderWithItsSeparator) {
  std::string temp = library()->QORTempDirGet();
  // The member adds the separator that tempFolder() leaves off, so callers can append a file name
  // directly.
  EXPECT_EQ(temp, sys::tempFolder() + "/");
  EXPECT_TRUE(sys::folderExists(temp));
}

// The system's temporary folder is asked for with a 255-character buffer: a folder
// that fills it exactly (with its separator) is returned, one character more fails
// with an invalid-argument error.
TEST_F(LibraryFiles, QORTempDirGetFailsForAFolderLongerThan255Characters) {
  // The variable must be set before the test starts; its value is kept so that it can be put back
  // at the end.
  const std::string savedRoot = std::getenv("QOR_TEST_ROOT");
  // tempFolder() is <test root>/<program>-<pid>/temp: pad the test root to reach the length wanted.
  const size_t tail = sys::tempFolder().size() - savedRoot.size();
  // Example: with a tail of 20, a length of 255 needs a root of 255 - 1 - 20 = 234 characters. If
  // at("long") has 60, the missing 174 are added as a separator and 173 letters. No step adds more
  // than 200 letters, which keeps folder names short. When a single character is missing, a letter
  // is added, because a separator would leave the root ending in one. The starting path must be
  // shorter than the length wanted.
  auto rootFor = [&](size_t length) {  // the returned text, separator included, has this length
    std::string s = at("long");
    const size_t want = length - 1 - tail;
    while (s.size() < want) {
      size_t rest = want - s.size();
      s += rest >= 2 ? "/" + std::string(std::min<size_t>(rest - 1, 200), 'a') : std::string("a");
    }
    return s;
  };
  auto lib = library();
  ::setenv("QOR_TEST_ROOT", rootFor(255).c_str(), 1);
  std::string fits = lib->QORTempDirGet();
  ::setenv("QOR_TEST_ROOT", rootFor(256).c_str(), 1);
  // Stays 0 if the call raises nothing, and then fails the comparison with 5 below.
  int32_t number = 0;
  try {
    lib->QORTempDirGet();
  } catch (const rt::Error& e) {
    number = e.number();
  }
  ::setenv("QOR_TEST_ROOT", savedRoot.c_str(), 1);
  // The results are compared after the old root is back in place, so the checks run in the normal
  // environment.
  EXPECT_EQ(fits.size(), 255u);
  EXPECT_EQ(fits.back(), '/');
  EXPECT_EQ(number, 5);
}

TEST_F(LibraryFiles, QORRmDirRecursiveRefusesRootsSharesAndRelativePathsBeforeDeletingAnything) {
  struct Case {
    const char* path;
    uint32_t number;
    const char* textStart;
  };
  // Paths are judged by where they lead and not by their spelling: "/tmp/.." and "/./." both come
  // down to the root. A server or a share on it counts as a whole drive. Relative paths have an
  // error number of their own, even when they are long enough.
  const Case cases[] = {
      {"/", 0x80040001u, "QOR INTERNAL ERROR: You have passed in a path of less than 4"},
      {"/ab", 0x80040001u, "QOR INTERNAL ERROR: You have passed in a path of less than 4"},
      {"//", 0x80040001u, nullptr},
      {"/tmp/..", 0x80040001u, nullptr},
      {"/./.", 0x80040001u, nullptr},
      {"//server", 0x80040001u, nullptr},
      {"//server/share", 0x80040001u, nullptr},
      {"//server/share/", 0x80040001u, nullptr},
      {"mydir", 0x80040003u, "QOR INTERNAL ERROR: You have attempted to use RmDirRecursive() to delete a relative"},
      {"mydir/sub", 0x80040003u, nullptr},
      {"./mydir", 0x80040003u, nullptr},
  };
  folder("mydir/sub");
  std::string oldFolder = sys::currentFolder();
  sys::setCurrentFolder(root);  // a relative path would name the tree above
  auto lib = library();
  for (const Case& c : cases) {
    try {
      lib->QORRmDirRecursive(c.path);
      ADD_FAILURE() << c.path << " was accepted";
    } catch (const rt::Error& e) {
      EXPECT_EQ(static_cast<uint32_t>(e.number()), c.number) << c.path;
      EXPECT_EQ(e.source(), "clsQORLibrary.RmDirRecursive()") << c.path;
      // Rows without a text check the number and the source alone.
      if (c.textStart) {
        EXPECT_EQ(e.description().rfind(c.textStart, 0), 0u) << e.description();
      }
    }
  }
  // The current folder belongs to the whole process, so it is put back before other tests run and
  // before root is removed.
  sys::setCurrentFolder(oldFolder);
  EXPECT_TRUE(sys::folderExists(at("mydir/sub")));
}

TEST_F(LibraryFiles, QORRmDirRecursiveRemovesTheTreeButNeverWhatALinkPointsAt) {
  folder("tree/a/b");
  folder("tree/c");
  file("tree/top.txt");
  file("tree/a/one.txt");
  file("tree/a/b/two.txt");
  // One link leads to a folder outside the tree and one to a file. Following the first would
  // delete keep.txt, so the links themselves must be removed.
  link("tree/a/to-outside", outside);
  link("tree/c/to-outside-file", sys::joinPath(outside, "keep.txt"));

  library()->QORRmDirRecursive(at("tree"));

  EXPECT_FALSE(sys::pathExists(at("tree")));
  EXPECT_EQ(sys::readFile(sys::joinPath(outside, "keep.txt")), "outside");
}

TEST_F(LibraryFiles, QORRmDirRecursiveOnALinkRemovesOnlyTheLink) {
  // With "/" or "/." at the end, the system would normally resolve the link and reach the folder
  // behind it. The link is made anew in each round because the round before removed it.
  for (const char* spelling : {"", "/", "/."}) {
    link("linked", outside);
    library()->QORRmDirRecursive(at("linked") + spelling);
    EXPECT_FALSE(std::filesystem::is_symlink(at("linked"))) << spelling;
    EXPECT_EQ(sys::readFile(sys::joinPath(outside, "keep.txt")), "outside") << spelling;
  }
}

TEST_F(LibraryFiles, AHiddenOrSystemFileStopsTheRemovalOfItsFolderAfterTheOtherEntriesWent) {
  for (uint32_t attribute : {sys::attr::Hidden, sys::attr::System}) {
    // The attribute is part of the name because the first round leaves its tree partly standing,
    // and the second needs a fresh one.
    const std::string tree = "tree" + std::to_string(attribute);
    folder(tree + "/sub");
    file(tree + "/sub/plain.txt");
    file(tree + "/sub/secret.txt", attribute);
    file(tree + "/zlast.txt");

    EXPECT_EQ(errorNumberOf([&] { library()->QORRmDirRecursive(at(tree)); }), rt::err::PathFileAccess) << tree;

    // The plain file in the same folder is gone, the marked one has stopped the removal, and the
    // file one level up was not reached. What was deleted before the error is not restored.
    EXPECT_FALSE(sys::pathExists(at(tree + "/sub/plain.txt"))) << tree;
    EXPECT_TRUE(sys::fileExists(at(tree + "/sub/secret.txt"))) << tree;
    EXPECT_TRUE(sys::fileExists(at(tree + "/zlast.txt"))) << tree;  // the procedure ended at the first failure
  }
}

TEST_F(LibraryFiles, QORRmDirRecursiveOfAMissingFolderIsPathNotFound) {
  EXPECT_EQ(errorNumberOf([&] { library()->QORRmDirRecursive(at("missing")); }), 76);
  // It makes no difference whether the folder itself or already its parent is missing.
  EXPECT_EQ(errorNumberOf([&] { library()->QORRmDirRecursive(at("missing/below")); }), 76);
}

TEST_F(LibraryFiles, AReadOnlyFileStopsTheRemoval) {
  folder("tree");
  file("tree/a.txt");
  file("tree/locked.txt", sys::attr::ReadOnly);

  EXPECT_EQ(errorNumberOf([&] { library()->QORRmDirRecursive(at("tree")); }), rt::err::PathFileAccess);

  // The file without the attribute was deleted before the error and stays deleted, so a caller who
  // gets this error has to expect a half-emptied folder.
  EXPECT_FALSE(sys::pathExists(at("tree/a.txt")));
  EXPECT_TRUE(sys::fileExists(at("tree/locked.txt")));
}

}  // namespace
}  // namespace qorlib

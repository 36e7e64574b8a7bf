/*
 * Checks the path functions on literal strings, without creating a file: joining and splitting,
 * normalising, recognising roots, and matching names against wildcards. The table-driven tests
 * print the failing case, so a new case needs only a new row.
 */
#include "Platform/System/Path.h"

#include <gtest/gtest.h>

namespace sys {

TEST(PathTest, PartsOfAPath) {
  EXPECT_EQ(joinPath("/a", "b.txt"), "/a/b.txt");
  EXPECT_EQ(joinPath("/a/", "b.txt"), "/a/b.txt");
  EXPECT_EQ(joinPath("", "b.txt"), "b.txt");
  EXPECT_EQ(parentFolder("/a/b.txt"), "/a");
  EXPECT_EQ(parentFolder("/b.txt"), "/");
  EXPECT_EQ(parentFolder("b.txt"), "");
  EXPECT_EQ(fileNameOf("/a/b.txt"), "b.txt");
  EXPECT_EQ(extensionOf("/a.d/b.TXT"), ".TXT");
  EXPECT_EQ(extensionOf("/a.d/b"), "");
  EXPECT_TRUE(isNetworkPath("//srv/share"));
  EXPECT_FALSE(isNetworkPath("/srv"));
}

TEST(PathTest, RootsAndShareRootsAreRecognisedHoweverSpelt) {
  struct Case { const char* path; bool root; };
  // What counts is where the path ends up: "/a/b/../.." climbs back to "/", and "//srv/share/x/.."
  // to its share, while "//srv/share/x" stays one level below.
  const Case cases[] = {
      {"/", true},          {"//", true},           {"/.", true},          {"/a/..", true},
      {"///", true},        {"/a/b/../..", true},   {"//srv", true},       {"//srv/share", true},
      {"//srv/share/", true}, {"//srv/share/x/..", true}, {"//srv/share/..", true},
      {"/a", false},        {"//srv/share/x", false}, {"a", false},        {"", false},
      {"..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isRootOrShareRoot(c.path), c.root) << c.path;
  EXPECT_EQ(lexicallyNormal("/a/./b//c/../d/"), "/a/b/d");
  // The first ".." cancels a; the second has nothing left to cancel and is kept, as the path is
  // relative.
  EXPECT_EQ(lexicallyNormal("a/../../b"), "../b");
}

TEST(PathTest, PlainNames) {
  EXPECT_TRUE(isPlainName("OC77.job"));
  for (const char* bad : {"", ".", "..", "a/b", "../x"}) EXPECT_FALSE(isPlainName(bad)) << bad;
  // The length 3 keeps the NUL and the b in the string; without it the string would end at "a".
  EXPECT_FALSE(isPlainName(std::string("a\0b", 3)));
}

TEST(PathTest, WildcardsIgnoreLetterCase) {
  struct Case { const char* pattern; const char* name; bool match; };
  const Case cases[] = {
      {"*.DBF", "wf1_state.dbf", true}, {"*.DBF", "wf1_state.dbf.bak", false}, {"*.*", "README", true},
      {"*", ".hidden", true},           {"temp???.pdf", "Temp001.PDF", true},   {"temp???.pdf", "Temp01.pdf", false},
      {"a.*", "a", true},               {"a.*", "ab", false},                   {"*_STATE.DBF", "X_State.Dbf", true},
      {"*.ID", "Über.id", true},        {"ü*", "Über", true},                   {"a*b*c", "aXXbYYc", true},
  };
  for (const Case& c : cases) EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace sys

/*
 * Checks the one-line request that names two PDF parts and their folder: building it, encoding it
 * to bytes, parsing it back and writing it to disk. requestLine gives the padded UTF-8 line, and
 * encodeRequest gives its ANSI bytes plus a line end. parseRequest takes such bytes apart again,
 * and writeRequest leaves them in the request file of a folder. Apart from the file test, the
 * tests work on strings in memory.
 */
#include "Platform/Stitch/StitchRequest.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/Stitch/StitchProtocol.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/tests/TestSupport.h"

namespace stitch {

TEST(StitchRequestTest, TheFirstTwoPartsOfAWorkingFolderMakeOneFixedLine) {
  std::string folder = "/home/user/.cache/qor/temp/0000004D.pt/";
  std::string bytes = encodeRequest("temp001.pdf", "temp002.pdf", folder);
  // Each 11-character name gets one space to fill its 12-character field, and the folder is padded
  // to 150. With the line end that is 12 + 12 + 150 + 2 = 176 bytes.
  std::string expected =
      "temp001.pdf temp002.pdf " + folder + std::string(150 - folder.size(), ' ') + "\r\n";
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.size(), 176u);
}

TEST(StitchRequestTest, FieldsArePaddedOrCutByCharacters) {
  struct Case {
    const char* first;
    const char* second;
    std::string folder;
    std::string line;  // the expected line, UTF-8
  };
  const std::string longFolder = "/" + std::string(199, 'f');
  const Case cases[] = {
      {"", "", "", std::string(174, ' ')},
      // Cut on the right to the field's width.
      {"averyverylongname.pdf", "b.pdf", longFolder,
       "averyverylon" "b.pdf       " + longFolder.substr(0, 150)},
      // Exactly the width: neither padded nor cut.
      {"exactly12.pd", "twelve12.pdf", "/", "exactly12.pdtwelve12.pdf/" + std::string(149, ' ')},
      // Characters, not bytes: "é" and "€" count one each.
      {"résumé€.pdf", "ééééééééééééé", "/dossier/é", "résumé€.pdf " "éééééééééééé" "/dossier/é" + std::string(140, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::string line = requestLine(c.first, c.second, c.folder);
    EXPECT_EQ(line, c.line);
    // The length is counted in characters, since accented letters take several bytes in UTF-8 and
    // a byte count would exceed the width.
    EXPECT_EQ(rt::len(line), kRequestWidth);
    // One byte per character in the ANSI code page.
    EXPECT_EQ(encodeRequest(c.first, c.second, c.folder), rt::toAnsi(c.line) + "\r\n");
  }
  // A character the code page lacks becomes "?" and keeps its place.
  EXPECT_EQ(encodeRequest("中.pdf", "b.pdf", "").substr(0, 24), "?.pdf       b.pdf       ");
}

TEST(StitchRequestTest, ALineEndInAFieldIsRefused) {
  for (const char* bad : {"a\r\nb", "a\nb", "a\rb"}) {
    EXPECT_EQ(sys::test::errorOf([&] { requestLine(bad, "b.pdf", "/"); }), rt::err::InvalidCall);
    EXPECT_EQ(sys::test::errorOf([&] { requestLine("a.pdf", "b.pdf", bad); }), rt::err::InvalidCall);
  }
  // The explicit length 3 keeps the NUL inside the string; built from the bare literal, it would
  // end after "a" and test nothing.
  EXPECT_EQ(sys::test::errorOf([] { requestLine(std::string("a\0b", 3), "b.pdf", "/"); }), rt::err::InvalidCall);
}

TEST(StitchRequestTest, ReadingGivesTheNamesBackWithoutTheirPadding) {
  auto request = parseRequest(encodeRequest("résumé.pdf", "temp002.pdf", "/work/dossier é/"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->first, "résumé.pdf");
  EXPECT_EQ(request->second, "temp002.pdf");
  EXPECT_EQ(request->folder, "/work/dossier é/");
  // Without its line end, and with only the two names, a line still reads.
  request = parseRequest("a.pdf       b.pdf       ");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->second, "b.pdf");
  EXPECT_EQ(request->folder, "");
}

TEST(StitchRequestTest, ALineThatDoesNotNameTwoPlainFilesIsMalformed) {
  const std::string folder(150, ' ');
  // The second line has both names but stops at 17 characters, short of the 24 that two full name
  // fields take. The others are full width and fail on a blank name, a slash or "..".
  for (const std::string& line : {std::string(), std::string("a.pdf       b.pdf"),
                                  "            b.pdf       " + folder, "a.pdf                   " + folder,
                                  "../x.pdf    b.pdf       " + folder, "a.pdf       ..          " + folder,
                                  "a/b.pdf     c.pdf       " + folder}) {
    EXPECT_FALSE(parseRequest(line + "\r\n")) << line;
  }
}

TEST(StitchRequestTest, WritingReplacesTheRequestFile) {
  sys::test::ScratchFolder scratch("stitchreq");
  writeRequest(scratch.path, "a-much-longer-first.pdf", "b.pdf", scratch.path);
  writeRequest(scratch.path, "a.pdf", "b.pdf", "/");
  // Both requests encode to 176 bytes, so an appended second one would show as 352.
  EXPECT_EQ(sys::readFile(sys::joinPath(scratch.path, kRequestFile)), encodeRequest("a.pdf", "b.pdf", "/"));
}

}  // namespace stitch

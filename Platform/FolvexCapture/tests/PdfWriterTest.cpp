// The PDF writer on hand-made page images, read back by our own structure check
// and by qpdf and pdfinfo where they are installed.
#include "Platform/FolvexCapture/PdfWriter.h"

#include <gtest/gtest.h>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/tests/ProcessLocale.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace folvex {
namespace {

// A grey page of `w` x `h` pixels, all mid grey.
PageImage grayPage(int w, int h, double dpi) {
  PageImage p;
  p.width = w;
  p.height = h;
  p.xDpi = p.yDpi = dpi;
  p.data = deflateBytes(std::string(static_cast<size_t>(w) * h, '\x80'));
  return p;
}

std::string outputPath(const std::string& name) { return sys::joinPath(sys::tempFolder(), name); }

TEST(PdfWriterTest, PagesTakeTheirSizeFromTheResolutionAndReadersAgree) {
  PdfWriter doc;
  doc.addPage(grayPage(200, 100, 100));  // 144 x 72 points
  doc.addPage(grayPage(400, 400, 0));    // no resolution: 200 dpi, 144 x 144
  doc.setInfo({"An Author", "k1 k2", "Title (draft)", "Sub\\ject"});
  std::string path = outputPath("two.pdf");
  doc.write(path);

  std::string bytes = sys::readFile(path);
  test::PdfFacts facts;
  ASSERT_TRUE(test::checkStructure(bytes, &facts));
  EXPECT_EQ(facts.pages, 2);
  EXPECT_EQ(facts.info["Title"], "Title \\(draft\\)");
  EXPECT_NE(bytes.find("/MediaBox [0 0 144 72]"), std::string::npos);
  EXPECT_NE(bytes.find("/MediaBox [0 0 144 144]"), std::string::npos);

  FOLVEX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(test::qpdfAccepts(path));
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  auto info = test::pdfInfo(path);
  EXPECT_EQ(info["Pages"], "2");
  EXPECT_EQ(info["Author"], "An Author");
  EXPECT_EQ(info["Keywords"], "k1 k2");
  EXPECT_EQ(info["Title"], "Title (draft)");
  EXPECT_EQ(info["Subject"], "Sub\\ject");
  EXPECT_EQ(info["Page size"], "144 x 72 pts");
}

TEST(PdfWriterTest, TextStringsEscapeOrTurnToUtf16) {
  struct Case {
    std::string utf8, pdf;
  } cases[] = {
      {"plain", "(plain)"},
      {"a(b)c\\", "(a\\(b\\)c\\\\)"},
      {"", "()"},
      {"Caf\xC3\xA9", "<FEFF00430061006600E9>"},
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},  // one character outside the basic plane
      {"a\nb", "<FEFF0061000A0062>"},          // a control character is not left in a literal
      // Bytes that are no UTF-8 are the replacement character, one each: a stray
      // continuation byte, a lead byte cut short, an encoded surrogate, an overlong form.
      {"a\x9B", "<FEFF0061FFFD>"},
      {"\xC2", "<FEFFFFFD>"},
      {"\xE2\x82z", "<FEFFFFFDFFFD007A>"},
      {"\xED\xA0\x80", "<FEFFFFFDFFFDFFFD>"},
      {"\xC0\xAF\xC3\xA9", "<FEFFFFFDFFFD00E9>"},
  };
  for (const Case& c : cases) EXPECT_EQ(pdfTextString(c.utf8), c.pdf) << c.utf8;
}

TEST(PdfWriterTest, NonAsciiInformationReadsBackAsWritten) {
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  PdfWriter doc;
  doc.addPage(grayPage(10, 10, 72));
  doc.setInfo({"J\xC3\xBCrgen", "", "\xE2\x82\xAC 5", ""});
  std::string path = outputPath("utf.pdf");
  doc.write(path);
  auto info = test::pdfInfo(path);
  EXPECT_EQ(info["Author"], "J\xC3\xBCrgen");
  EXPECT_EQ(info["Title"], "\xE2\x82\xAC 5");
  EXPECT_EQ(info.count("Subject"), 0u);  // empty entries are left out
}

TEST(PdfWriterTest, InformationThatIsNoUtf8ReadsBackWithReplacementCharacters) {
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  PdfWriter doc;
  doc.addPage(grayPage(10, 10, 72));
  doc.setInfo({"M\xFCller", "", "OC\x9B" "1", ""});
  std::string path = outputPath("latin1.pdf");
  doc.write(path);
  EXPECT_TRUE(test::qpdfAccepts(path));
  auto info = test::pdfInfo(path);
  EXPECT_EQ(info["Author"], "M\xEF\xBF\xBDller");
  EXPECT_EQ(info["Title"], "OC\xEF\xBF\xBD" "1");
}

// Under a decimal-comma locale (the window layer sets the locale from the environment)
// the page sizes and placements keep their points.
TEST(PdfWriterTest, PageNumbersAreTheSameUnderEveryLocale) {
  sys::ScopedClock clock(std::make_shared<sys::VirtualClock>());
  PdfWriter doc;
  doc.addPage(grayPage(200, 100, 100));  // 144 x 72
  doc.addPage(grayPage(101, 50, 300));   // 24.24 x 12
  std::string c = doc.build();
  for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
    SCOPED_TRACE(name);
    rt::test::ProcessLocale locale(name);
    ASSERT_TRUE(locale.active());
    const std::string bytes = doc.build();
    EXPECT_NE(bytes.find("/MediaBox [0 0 24.24 12]"), std::string::npos);
    EXPECT_NE(bytes.find("24.24 0 0 12 0 0 cm"), std::string::npos);
    EXPECT_EQ(bytes, c);
  }
}

TEST(PdfWriterTest, PagesAddedAfterAWriteAreAppendedToTheSameDocument) {
  PdfWriter doc;
  doc.addPage(grayPage(10, 10, 72));
  std::string first = doc.build();
  doc.addPage(grayPage(20, 10, 72));
  test::PdfFacts facts;
  ASSERT_TRUE(test::checkStructure(doc.build(), &facts));
  EXPECT_EQ(facts.pages, 2);
  ASSERT_TRUE(test::checkStructure(first, &facts));
  EXPECT_EQ(facts.pages, 1);
}

// The file write() makes holds what build() returns, byte for byte: pages of one
// image and of strips, and the text between them.
TEST(PdfWriterTest, TheWrittenFileHoldsTheBuiltDocument) {
  sys::ScopedClock clock(std::make_shared<sys::VirtualClock>());
  PdfWriter doc;
  doc.addPage(grayPage(30, 20, 72));
  PageImage strips = grayPage(30, 20, 72);
  strips.strips = {{10, deflateBytes(std::string(300, '\x10'))}, {10, deflateBytes(std::string(300, '\xF0'))}};
  doc.addPage(strips);
  doc.setInfo({"A", "", "T", ""});
  const std::string path = outputPath("pieces.pdf");
  doc.write(path);
  EXPECT_EQ(sys::readFile(path), doc.build());
  test::PdfFacts facts;
  ASSERT_TRUE(test::checkStructure(sys::readFile(path), &facts));
  EXPECT_EQ(facts.pages, 2);
}

TEST(PdfWriterTest, ADocumentWithoutPagesIsRefused) {
  PdfWriter doc;
  try {
    doc.build();
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::InvalidCall);
  }
}

}  // namespace
}  // namespace folvex

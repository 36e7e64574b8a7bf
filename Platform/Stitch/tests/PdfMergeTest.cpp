#include "Platform/Stitch/PdfMerge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>

#include <utility>

#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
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

// A part whose pages draw a grey box each, at a place given by its entry, so
// that rendered pages tell the parts and pages apart. With `rotatedTree` the
// page size, the rotation (90) and the resources are kept by the page tree's
// root, which the pages inherit them from, as some writers do. `firstLength`,
// when given, stands as the first content stream's /Length (object 4).
std::string drawnPdf(const std::vector<int>& boxes, bool rotatedTree = false, const std::string& firstLength = "") {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int box : boxes) {
    const int page = static_cast<int>(objects.size()) + 1;
    kids += std::to_string(page) + " 0 R ";
    const std::string content = "0.5 g " + std::to_string(box) + " 20 40 30 re f";
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R" +
                      (rotatedTree ? "" : " /MediaBox [0 0 300 200] /Resources << >>") + " >>");
    const bool first = objects.size() == 3;
    objects.push_back("<< /Length " + (first && !firstLength.empty() ? firstLength : std::to_string(content.size())) +
                      " >>\nstream\n" + content + "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(boxes.size()) +
               (rotatedTree ? " /MediaBox [0 0 300 200] /Rotate 90 /Resources << >>" : "") + " >>";
  return test::pdfOf(objects);
}

// A part as the conversion writes it: one grey image per page, deflated, with a
// band whose height tells the pages apart. A `noisy` part's images hardly
// compress, so that the part spans many blocks of the file.
std::string imagePdf(const std::vector<int>& bands, bool noisy = false) {
  folvex::PdfWriter writer;
  for (int band : bands) {
    folvex::PageImage image;
    image.width = noisy ? 120 : 60;
    image.height = noisy ? 160 : 80;
    image.xDpi = image.yDpi = noisy ? 40 : 20;
    std::string samples(static_cast<size_t>(image.width * image.height), '\xff');
    uint32_t seed = static_cast<uint32_t>(band);
    if (noisy)
      for (char& sample : samples) sample = static_cast<char>(0x80 | ((seed = seed * 1103515245u + 12345u) >> 25));
    for (int y = 0; y < band; ++y) std::fill_n(samples.begin() + y * image.width, image.width / 2, '\x20');
    uLongf size = compressBound(samples.size());
    image.data.resize(size);
    compress(reinterpret_cast<Bytef*>(image.data.data()), &size, reinterpret_cast<const Bytef*>(samples.data()),
             samples.size());
    image.data.resize(size);
    writer.addPage(std::move(image));
  }
  return writer.build();
}

// A part of one page `width` wide whose content stream's /Length is an object of
// its own, as tiff2pdf and many other writers keep it.
std::string lengthObjectPdf(int width) {
  const std::string content = "0.5 g 10 20 40 30 re f";
  return test::pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 " + std::to_string(width) +
                          " 100] /Resources << >> >>",
                      "<< /Length 5 0 R >>\nstream\n" + content + "\nendstream", std::to_string(content.size())});
}

folvex::test::Raster rendered(const std::string& path, int page) {
  // A render that fails must not find the one before it.
  const std::string previous = sys::joinPath(sys::tempFolder(), "render.pgm");
  if (sys::fileExists(previous)) sys::deleteFile(previous);
  return folvex::test::renderPage(path, page, 36);
}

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

// A part that cannot be read whole is never merged: a damaged second part would
// lose pages, and a damaged first part would be mended into a short document
// (or appended to behind its damage). Each gives its own answer and the first
// part stays byte for byte.
TEST_F(PdfMergeTest, ADamagedPartIsRefusedAndTheFirstPartStaysAsItWas) {
  const std::string two = drawnPdf({10, 60});
  const std::string three = drawnPdf({110, 160, 210});
  // A first part that has taken a merge already, then lost its end.
  put("m1.pdf", two);
  put("m2.pdf", three);
  ASSERT_EQ(appendPdf(at("m1.pdf"), at("m2.pdf")).result, StitchResult::Success);
  const std::string merged = sys::readFile(at("m1.pdf"));

  // The cross-reference entry of an object points elsewhere (into object 1).
  auto withWrongOffset = [](std::string pdf, int object, const char* offset = "0000000030") {
    return pdf.replace(pdf.rfind("0000000000 65535 f \n") + 20 * static_cast<size_t>(object), 10, offset);
  };
  const std::string badPageOffset = withWrongOffset(two, 3);  // a page
  const std::string badContentOffset = withWrongOffset(two, 4);  // its content
  // A part of many blocks, read in pieces: its last object's entry points deep
  // into an image, or blanks beyond a block after its marker end in a stray byte.
  const std::string large = imagePdf({5, 25, 45}, true);
  ASSERT_GT(large.size(), 40000u);
  const int largeObjects = std::stoi(large.substr(large.rfind("/Size ") + 6));
  const std::string badLargeOffset = withWrongOffset(large, largeObjects - 1, "0000030000");
  std::string badLength = three;  // a content stream longer than its /Length says
  badLength.replace(badLength.find("/Length 23"), 10, "/Length 12");
  // A content stream whose /Length reaches far past the file's end, or names the
  // stream's own object, in a part whose table is right: the library recovers
  // the length from "endstream" with a warning.
  const std::string hugeLength = drawnPdf({10, 60}, false, "999999999");
  const std::string selfLength = drawnPdf({10, 60}, false, "4 0 R");

  struct Case {
    const char* name;
    std::string first, second;
    int result;
  };
  const Case cases[] = {
      {"second cut in half", two, three.substr(0, three.size() / 2), 4},
      {"first cut to 70%", two.substr(0, two.size() * 7 / 10), three, 3},
      {"first cut in its last update", merged.substr(0, merged.size() - 40), three, 3},
      {"first with a wrong offset of a page", badPageOffset, three, 3},
      {"first with a wrong offset of a content stream", badContentOffset, three, 3},
      {"large first with a wrong offset of its last object", badLargeOffset, three, 3},
      {"large first with a stray byte after blanks", large + std::string(5000, ' ') + "x", three, 3},
      {"large second with a wrong offset of its last object", two, badLargeOffset, 4},
      {"second with a wrong stream length", two, badLength, 4},
      {"first with a /Length past the end", hugeLength, three, 3},
      {"first with a /Length naming its own object", selfLength, three, 3},
      {"second with a /Length past the end", three, hugeLength, 4},
      {"second with a /Length naming its own object", three, selfLength, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("a.pdf", c.first);
    put("b.pdf", c.second);
    const MergeOutcome outcome = appendPdf(at("a.pdf"), at("b.pdf"));
    EXPECT_EQ(static_cast<int>(outcome.result), c.result) << outcome.note;
    EXPECT_NE(outcome.note, "Merged");
    EXPECT_EQ(sys::readFile(at("a.pdf")), c.first);
    EXPECT_EQ(sys::readFile(at("b.pdf")), c.second);
  }
  EXPECT_EQ(sys::listFolder(dir).size(), 4u);  // no scratch file left
}

// Sound parts as other writers make them merge as first part and as second: the
// pages of both follow each other and the moved page's content is whole.
TEST_F(PdfMergeTest, SoundPartsOfOtherWritersMergeInEitherPlace) {
  struct Case {
    const char* what;
    std::string part;
    std::vector<int> widths;
    std::string moved = "";  // what the update holds of the part as second part
  } cases[] = {
      // The moved content stream keeps its data, its length written out.
      {"a stream length in an object of its own", lengthObjectPdf(250), {250},
       "<< /Length 22 >>\nstream\n0.5 g 10 20 40 30 re f\nendstream"},
      {"a cross-reference stream", test::withXrefStream(test::tinyObjects({260, 261})), {260, 261}},
      {"an incremental update", test::withUpdate(test::tinyPdf({270, 271}), 4,
                                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 272 100] >>"),
       {270, 272}},
  };
  const std::string other = test::tinyPdf({101});
  for (const Case& c : cases) {
    for (const bool partFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (partFirst ? ", first" : ", second"));
      put("a.pdf", partFirst ? c.part : other);
      put("b.pdf", partFirst ? other : c.part);
      const MergeOutcome outcome = appendPdf(at("a.pdf"), at("b.pdf"));
      ASSERT_EQ(static_cast<int>(outcome.result), 0) << outcome.note;
      std::vector<int> widths = partFirst ? c.widths : std::vector<int>{101};
      for (int w : partFirst ? std::vector<int>{101} : c.widths) widths.push_back(w);
      EXPECT_EQ(test::pageWidths(at("a.pdf")), widths);
      if (!partFirst) {
        EXPECT_NE(sys::readFile(at("a.pdf")).find(c.moved, other.size()), std::string::npos);
      }
    }
  }
}

// Parts other programs wrote: tiff2pdf (its stream lengths objects of their own)
// and qpdf with object streams (so ending in a cross-reference stream). Either
// place, the merged document passes the outside checker and its pages render as
// the parts' pages.
TEST_F(PdfMergeTest, PartsWrittenByOtherProgramsMergeInEitherPlace) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  FOLVEX_REQUIRE_TOOL("tiff2pdf");
  FOLVEX_REQUIRE_TOOL("pdftoppm");
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  const std::string partsDir = sys::joinPath(dir, "parts");
  sys::createFolders(partsDir);
  const std::string tiff = sys::joinPath(partsDir, "pages.tif");
  sys::writeFile(tiff, folvex::samples::tiff(2, folvex::samples::TiffCoding::Group4));
  const std::string byTiff2pdf = sys::joinPath(partsDir, "tiff2pdf.pdf");
  ASSERT_EQ(folvex::test::runTool({"tiff2pdf", "-o", byTiff2pdf, tiff}).exitCode, 0);
  ASSERT_NE(sys::readFile(byTiff2pdf).find("/Length 6 0 R"), std::string::npos);
  const std::string plain = sys::joinPath(partsDir, "plain.pdf");
  sys::writeFile(plain, drawnPdf({110}));
  const std::string byQpdf = sys::joinPath(partsDir, "objstm.pdf");
  ASSERT_EQ(folvex::test::runTool({"qpdf", "--object-streams=generate", plain, byQpdf}).exitCode, 0);
  const std::string other = sys::joinPath(partsDir, "other.pdf");
  sys::writeFile(other, drawnPdf({10, 60}));

  for (const auto& [part, pages] : {std::pair{byTiff2pdf, 2}, std::pair{byQpdf, 1}}) {
    for (const bool partFirst : {true, false}) {
      SCOPED_TRACE(part + (partFirst ? ", first" : ", second"));
      const std::vector<std::pair<std::string, int>> parts = {{part, pages}, {other, 2}};
      const auto& [firstPath, firstPages] = parts[partFirst ? 0 : 1];
      const auto& [secondPath, secondPages] = parts[partFirst ? 1 : 0];
      put("a.pdf", sys::readFile(firstPath));
      put("b.pdf", sys::readFile(secondPath));
      const MergeOutcome outcome = appendPdf(at("a.pdf"), at("b.pdf"));
      ASSERT_EQ(static_cast<int>(outcome.result), 0) << outcome.note;
      EXPECT_TRUE(folvex::test::qpdfAccepts(at("a.pdf")));
      ASSERT_EQ(folvex::test::pdfInfo(at("a.pdf"))["Pages"], std::to_string(firstPages + secondPages));
      for (int p = 1; p <= firstPages + secondPages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const folvex::test::Raster want =
            p <= firstPages ? rendered(firstPath, p) : rendered(secondPath, p - firstPages);
        const folvex::test::Raster got = rendered(at("a.pdf"), p);
        ASSERT_GT(want.width, 0);
        EXPECT_EQ(got.width, want.width);
        EXPECT_TRUE(got.gray == want.gray);
      }
    }
  }
}

// Parts of every kind the merge meets, joined in the back end's pairwise rounds:
// the document passes the outside checker and each of its pages renders as the
// page of the part it came from (a page tree's inherited size and rotation stay
// with the pages that inherited them).
TEST_F(PdfMergeTest, MergedDocumentsPassTheCheckerAndRenderAsTheirParts) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  FOLVEX_REQUIRE_TOOL("pdftoppm");
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  const std::string partsDir = sys::joinPath(dir, "parts");
  sys::createFolders(partsDir);
  auto part = [&](int n) { return sys::joinPath(partsDir, "p" + std::to_string(n) + ".pdf"); };
  sys::writeFile(part(1), drawnPdf({10, 60}, true));
  sys::writeFile(part(2), imagePdf({5, 25}));
  sys::writeFile(part(3), drawnPdf({110}));
  sys::writeFile(part(4), imagePdf({45}));
  sys::writeFile(part(5), drawnPdf({210, 240}, true));
  // A part a program wrote with object streams, as first and as second part.
  ASSERT_EQ(folvex::test::runTool({"qpdf", "--object-streams=generate", part(3), part(6)}).exitCode, 0);
  // Parts of many blocks each, which the merge reads in pieces; one with blanks
  // after its marker.
  sys::writeFile(part(7), imagePdf({5, 25, 45}, true));
  sys::writeFile(part(8), imagePdf({65, 15}, true) + std::string(900, '\n'));

  struct Scenario {
    const char* name;
    std::vector<int> parts;                      // in document order
    std::vector<std::pair<int, int>> merges;     // the rounds: first, second (indexes into parts)
  };
  const Scenario scenarios[] = {
      {"five parts", {1, 2, 3, 4, 5}, {{0, 1}, {2, 3}, {0, 2}, {0, 4}}},
      {"object streams first", {6, 1, 2}, {{0, 1}, {0, 2}}},
      {"object streams second", {4, 6}, {{0, 1}}},
      {"large parts", {7, 2, 8, 7}, {{0, 1}, {2, 3}, {0, 2}}},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    std::vector<std::pair<int, int>> pages;  // the document's pages: part, page in it
    for (size_t i = 0; i < sc.parts.size(); ++i) {
      put("t" + std::to_string(i) + ".pdf", sys::readFile(part(sc.parts[i])));
      const int count = std::stoi(folvex::test::pdfInfo(part(sc.parts[i]))["Pages"]);
      for (int p = 1; p <= count; ++p) pages.emplace_back(sc.parts[i], p);
    }
    for (const auto& [a, b] : sc.merges) {
      const MergeOutcome outcome = appendPdf(at("t" + std::to_string(a) + ".pdf"), at("t" + std::to_string(b) + ".pdf"));
      ASSERT_EQ(static_cast<int>(outcome.result), 0) << outcome.note;
    }
    const std::string merged = at("t0.pdf");
    EXPECT_TRUE(folvex::test::qpdfAccepts(merged));
    ASSERT_EQ(folvex::test::pdfInfo(merged)["Pages"], std::to_string(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const folvex::test::Raster want = rendered(part(pages[i].first), pages[i].second);
      const folvex::test::Raster got = rendered(merged, static_cast<int>(i) + 1);
      ASSERT_GT(want.width, 0);
      EXPECT_EQ(got.width, want.width);
      EXPECT_EQ(got.height, want.height);
      EXPECT_TRUE(got.gray == want.gray);
    }
  }
}

}  // namespace stitch

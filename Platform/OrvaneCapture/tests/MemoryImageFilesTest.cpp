// The files of an in-memory released document and their export.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace orvane {
namespace {

class MemoryImageFilesTest : public ::testing::Test {
 protected:
  MemoryImageFilesTest() {
    auto memory = rt::queryInterface<MemoryReleaseData>(data);
    memory->put_UniqueDocumentId(77);
    for (int i = 1; i <= 17; ++i) {
      const bool page = i != 3;
      const std::string path = sys::joinPath(dir, "src" + std::to_string(i) + (page ? ".tif" : ".doc"));
      sys::writeFile(path, "file " + std::to_string(i));
      memory->AddImageFile(path, page);
    }
  }
  ~MemoryImageFilesTest() override { std::filesystem::remove_all(dir); }

  std::string dir = sys::createWorkingFolder("imagefiles");
  rt::Ref<ReleaseData> data = rt::CreateObjectAs<ReleaseData>(kProgIdReleaseData);
};

TEST_F(MemoryImageFilesTest, ItemsTellTheExtensionOfNonImageFilesOnly) {
  rt::Ref<ReleaseImageFiles> files = data->ImageFiles();
  EXPECT_EQ(files->Count(), 17);
  EXPECT_EQ(files->Item(1)->get_Extension(), "");
  EXPECT_EQ(files->Item(3)->get_Extension(), "doc");
  EXPECT_EQ(files->get_CopiesFolder(), "");
  for (int32_t bad : {0, 18}) {
    try {
      files->Item(bad);
      ADD_FAILURE() << bad;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), ORV_E_ITEM_NOT_FOUND);
    }
  }
  // Late-bound, as a release script reaches them.
  rt::Ref<rt::Object> late = rt::getProperty(data.get(), "ImageFiles").asObject();
  EXPECT_EQ(rt::CLng(rt::getProperty(late.get(), "Count")), 17);
}

// Formats that are not converted copy each file as it is, under its number.
TEST_F(MemoryImageFilesTest, ExportNamesTheCopiesByHexNumberInTheDocumentFolder) {
  rt::Ref<ReleaseImageFiles> files = data->ImageFiles();
  const std::string out = sys::joinPath(dir, "out");
  files->Export(out + "/", 13);
  const std::string copies = sys::joinPath(out, "0000004D");
  EXPECT_EQ(sys::lexicallyNormal(files->get_CopiesFolder()), copies);
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "1.bmp")), "file 1");
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "3.doc")), "file 3");
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "A.bmp")), "file 10");
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "11.bmp")), "file 17");

  // The multi-page formats other than Group 4 are not written.
  try {
    files->Export(sys::joinPath(dir, "multi"), 1);
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::InvalidCall);
  }
  EXPECT_FALSE(sys::folderExists(sys::joinPath(dir, "multi")));
}

// A document of mixed pages: bilevel, a colour file of two pages, grey, JPEG, and
// an electronic document; every page is converted to the format asked for.
class ImageExportTest : public ::testing::Test {
 protected:
  ImageExportTest() {
    memory->put_UniqueDocumentId(77);
    namespace s = folvex::samples;
    const std::pair<std::string, std::string> sources[] = {
        {"a.tif", s::tiff(1, s::TiffCoding::Group4)}, {"b.tif", s::tiff(2, s::TiffCoding::Rgb)},
        {"c.tif", s::tiff(1, s::TiffCoding::Gray)},   {"d.jpg", s::jpeg()},
        {"e.doc", "text"},                            {"f.png", s::png()},
    };
    for (const auto& [name, bytes] : sources) {
      sys::writeFile(sys::joinPath(dir, name), bytes);
      memory->AddImageFile(sys::joinPath(dir, name), name != "e.doc");
    }
  }
  ~ImageExportTest() override { std::filesystem::remove_all(dir); }

  std::vector<img::Raster> exported(const std::string& name) {
    return img::readImage(sys::readFile(sys::joinPath(copies(), name)));
  }
  std::string copies() const { return sys::joinPath(out, "0000004D"); }

  std::string dir = sys::createWorkingFolder("imageexport");
  std::string out = sys::joinPath(dir, "W");
  rt::Ref<ReleaseData> data = rt::CreateObjectAs<ReleaseData>(kProgIdReleaseData);
  rt::Ref<MemoryReleaseData> memory = rt::queryInterface<MemoryReleaseData>(data);
};

TEST_F(ImageExportTest, EachPageBecomesOneFileOfTheFormat) {
  struct Case {
    int32_t format;
    const char* extension;
    img::ImageFormat kind;
    img::Pixels colourPage;  // what the colour page reads as
  } cases[] = {
      {6, "tif", img::ImageFormat::Tiff, img::Pixels::Bilevel},
      {14, "jpg", img::ImageFormat::Jpeg, img::Pixels::Rgb},
      {12, "pcx", img::ImageFormat::Pcx, img::Pixels::Rgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::filesystem::remove_all(out);
    data->ImageFiles()->Export(out + "/", c.format);
    // The two pages of b.tif take 2 and 3, so the document's seven files are 1 to 7.
    std::vector<std::string> names;
    for (const sys::DirEntry& e : sys::listFolder(copies())) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    const std::string x = c.extension;
    EXPECT_EQ(names, (std::vector<std::string>{"1." + x, "2." + x, "3." + x, "4." + x, "5." + x, "6.doc", "7." + x}));
    EXPECT_EQ(sys::readFile(sys::joinPath(copies(), "6.doc")), "text");
    for (const char* page : {"1", "2", "3", "4", "5", "7"}) {
      const std::string bytes = sys::readFile(sys::joinPath(copies(), page + ("." + x)));
      EXPECT_EQ(img::sniffFormat(bytes), c.kind) << page;
      const std::vector<img::Raster> pages = img::readImage(bytes);
      ASSERT_EQ(pages.size(), 1u) << page;
      // The picture survives: its dark top-left quarter.
      EXPECT_EQ(pages[0].width, std::string(page) == "3" ? 159 : 160) << page;
      EXPECT_TRUE(img::toBilevel(pages[0]).data[0] & 0x80) << page;
      EXPECT_FALSE(img::toBilevel(pages[0]).data.back() & 0x01) << page;
    }
    // A page that is one Group 4 page already keeps its bytes.
    EXPECT_EQ(sys::readFile(sys::joinPath(copies(), "1." + x)) == sys::readFile(sys::joinPath(dir, "a.tif")),
              c.format == 6);
    EXPECT_EQ(exported("2." + x)[0].pixels, c.colourPage);
    EXPECT_EQ(exported("1." + x)[0].pixels, c.format == 14 ? img::Pixels::Gray : img::Pixels::Bilevel);
  }
}

TEST_F(ImageExportTest, AMultiPageExportWritesOneGroupFourFileOfTheDocument) {
  data->ImageFiles()->Export(out + "/", 0);
  const std::vector<img::Raster> pages = img::readTiff(sys::readFile(sys::joinPath(out, "0000004D.tif")));
  ASSERT_EQ(pages.size(), 6u);
  for (const img::Raster& page : pages) EXPECT_EQ(page.pixels, img::Pixels::Bilevel);
  EXPECT_EQ(pages[2].width, 159);  // the second page of b.tif
  // Only the electronic document lies in the copies folder, which the release removes.
  ASSERT_EQ(sys::listFolder(copies()).size(), 1u);
  EXPECT_EQ(sys::listFolder(copies())[0].name, "6.doc");
  EXPECT_EQ(sys::lexicallyNormal(data->ImageFiles()->get_CopiesFolder()), copies());
}

// Each item tells the number its copy took, which differs from its position after
// a page image of several pages; the electronic document's copy is found by it.
TEST_F(ImageExportTest, EachItemTellsTheNumberItsCopyTook) {
  rt::Ref<ReleaseImageFiles> files = data->ImageFiles();
  EXPECT_EQ(files->Item(5)->get_CopyNumber(), 0);  // before any export
  const std::vector<int32_t> expected = {1, 2, 4, 5, 6, 7};
  for (int32_t format : {6, 0}) {
    SCOPED_TRACE(format);
    std::filesystem::remove_all(out);
    files->Export(out + "/", format);
    std::vector<int32_t> numbers;
    for (int32_t i = 1; i <= files->Count(); ++i) numbers.push_back(files->Item(i)->get_CopyNumber());
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(sys::readFile(sys::joinPath(copies(), "6.doc")), "text");
  }
  // Late-bound, as a release script reaches it.
  rt::Ref<rt::Object> late = rt::callMethod(files.get(), "Item", {rt::Variant(int32_t{5})}).asObject();
  EXPECT_EQ(rt::CLng(rt::getProperty(late.get(), "CopyNumber")), 6);
}

TEST_F(ImageExportTest, APageThatCannotBeReadFailsNamingIt) {
  sys::writeFile(sys::joinPath(dir, "c.tif"), "damaged");
  try {
    data->ImageFiles()->Export(out, 6);
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::InvalidCall);
    EXPECT_NE(e.description().find("c.tif"), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace orvane

// The files of an in-memory released document and their export.
#include <gtest/gtest.h>

#include <filesystem>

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

TEST_F(MemoryImageFilesTest, ExportNamesTheCopiesByHexNumberInTheDocumentFolder) {
  rt::Ref<ReleaseImageFiles> files = data->ImageFiles();
  const std::string out = sys::joinPath(dir, "out");
  files->Export(out + "/", 14);
  const std::string copies = sys::joinPath(out, "0000004D");
  EXPECT_EQ(sys::lexicallyNormal(files->get_CopiesFolder()), copies);
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "1.jpg")), "file 1");
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "3.doc")), "file 3");
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "A.jpg")), "file 10");
  EXPECT_EQ(sys::readFile(sys::joinPath(copies, "11.jpg")), "file 17");

  // A multi-page format is not written by the in-memory export.
  try {
    files->Export(sys::joinPath(dir, "multi"), 0);
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::InvalidCall);
  }
  EXPECT_FALSE(sys::folderExists(sys::joinPath(dir, "multi")));
}

}  // namespace
}  // namespace orvane

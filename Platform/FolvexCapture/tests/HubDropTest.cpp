#include "Platform/FolvexCapture/HubDrop.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/Error.h"

#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace folvex::hub {
namespace {

class HubDropTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& data = "x") { sys::writeFile(sys::joinPath(dir_, name), data); }
  std::string dir_ = sys::createWorkingFolder("drop");
};

TEST_F(HubDropTest, OnlyDropsWhoseMarkerHoldsTheEndLineAreComplete) {
  put("OC1.tif.job");
  put("OC1.tif.end", "END FILE\r\n");
  put("OC2.tif.job");
  put("OC2.tif.end", "");  // still being written
  put("OC3.tif.job");      // no marker yet
  put("noext.end", "END FILE\r\n");

  const std::vector<Drop> drops = completeDrops(dir_);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].document, "OC1");
  EXPECT_EQ(drops[0].extension, ".tif");
  EXPECT_EQ(drops[0].ticket, sys::joinPath(dir_, "OC1.tif.job"));
}

TEST_F(HubDropTest, PagesInNumberOrderAndOtherDocumentsLeftOut) {
  put("OC75.tif.job");
  put("OC75.tif.end", "END FILE\r\n");
  for (const char* name : {"OC75_00010.tif", "OC75_00002.tif", "OC75_00001.tif", "OC750_00001.tif", "OC75_x.tif",
                           "OC75_00003.jpg", "OC75.tif"}) {
    put(name);
  }
  const Drop drop = completeDrops(dir_).at(0);
  const DropPages pages = dropPages(drop);
  ASSERT_EQ(pages.files.size(), 3u);
  EXPECT_EQ(sys::fileNameOf(pages.files[0]), "OC75_00001.tif");
  EXPECT_EQ(sys::fileNameOf(pages.files[2]), "OC75_00010.tif");
  // Pages 3 to 9 are missing.
  ASSERT_EQ(pages.problems.size(), 7u);
  EXPECT_EQ(pages.problems[0], "Page 3 is missing.");

  std::vector<std::string> names;
  for (const std::string& f : dropFiles(drop)) names.push_back(sys::fileNameOf(f));
  EXPECT_EQ(names, (std::vector<std::string>{"OC75.tif.end", "OC75.tif.job", "OC75_00001.tif", "OC75_00002.tif",
                                             "OC75_00010.tif"}));
}

TEST_F(HubDropTest, PageProblems) {
  put("OC9.tif.end", "END FILE\r\n");
  const Drop drop = completeDrops(dir_).at(0);
  EXPECT_EQ(dropPages(drop).problems, std::vector<std::string>{"The job holds no page image."});
  put("OC9_1.tif");
  put("OC9_00001.tif");
  EXPECT_EQ(dropPages(drop).problems, std::vector<std::string>{"Page 1 is given more than once."});
}

TEST_F(HubDropTest, TicketValuesAreReadAsWritten) {
  put("OC1.tif.job",
      "[Metadata]\r\nFolvex:Flavor=\"Normal\"\r\nTitle=\"A \"quoted\" title\"\r\nSubject=\"S\"\r\nAuthor=\"Ann\"\r\n"
      "Keywords=\"k1 k2\"\r\nConfidence Threshold=95\r\nOutputFolder=\"\\\\hub\\out\"\r\n");
  const JobTicket t = readTicket(sys::joinPath(dir_, "OC1.tif.job"));
  EXPECT_EQ(t.title, "A \"quoted\" title");
  EXPECT_EQ(t.subject, "S");
  EXPECT_EQ(t.author, "Ann");
  EXPECT_EQ(t.keywords, "k1 k2");
  EXPECT_EQ(t.outputFolder, "\\\\hub\\out");
  EXPECT_THROW(readTicket(sys::joinPath(dir_, "none.job")), rt::Error);
}

}  // namespace
}  // namespace folvex::hub

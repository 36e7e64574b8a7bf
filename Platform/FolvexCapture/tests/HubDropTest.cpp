#include "Platform/FolvexCapture/HubDrop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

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
  ASSERT_EQ(drops.size(), 2u);  // in listing order: noext, OC1
  EXPECT_EQ(drops[1].document, "OC1");
  EXPECT_EQ(drops[1].extension, ".tif");
  EXPECT_EQ(drops[1].ticket, sys::joinPath(dir_, "OC1.tif.job"));
  EXPECT_EQ(drops[1].refusal, "");
  // A complete marker whose name makes no drop is a drop to refuse, not one to pass over.
  EXPECT_EQ(drops[0].refusal, "The end marker noext.end names no image extension.");
}

// A listing taken while a client writes may hold a drop's marker without the
// files written before it: the files are looked up again, never taken from it.
TEST_F(HubDropTest, TheFilesOfADropAreNotTakenFromTheListingItsMarkerWasFoundIn) {
  put("OC1.tif.end", "END FILE\r\n");
  const std::vector<sys::DirEntry> markerOnly = sys::listFolder(dir_);
  put("OC1.tif.job");
  put("OC1_00001.tif");
  const std::vector<Drop> drops = completeDrops(dir_, markerOnly);
  ASSERT_EQ(drops.size(), 1u);
  std::vector<std::string> names;
  for (const std::string& f : dropFiles(drops[0])) names.push_back(sys::fileNameOf(f));
  EXPECT_EQ(names, (std::vector<std::string>{"OC1.tif.end", "OC1.tif.job", "OC1_00001.tif"}));
  EXPECT_TRUE(holdsTicket(drops[0]));
  EXPECT_EQ(dropPages(drops[0]).files.size(), 1u);
}

// The same with a client writing drops into a large folder while it is listed
// again and again: every drop found complete holds its ticket and its page.
TEST_F(HubDropTest, DropsFoundWhileAClientWritesThemAreWhole) {
  constexpr int kOthers = 20000;
  constexpr int kDrops = 1500;
  for (int i = 0; i < kOthers; ++i) std::ofstream(sys::joinPath(dir_, "other" + std::to_string(i) + ".dat")) << "x";
  std::atomic<bool> written{false};
  std::thread client([&] {
    for (int i = 0; i < kDrops; ++i) {
      const std::string doc = sys::joinPath(dir_, "OC" + std::to_string(i));
      std::ofstream(doc + ".tif.job") << "[Metadata]\r\n";
      std::ofstream(doc + "_00001.tif") << "page";
      std::ofstream(doc + ".tif.end") << "END FILE\r\n";
    }
    written = true;
  });
  int found = 0;
  std::vector<std::string> broken;
  for (bool last = false; !last;) {
    last = written.load();
    for (const Drop& drop : completeDrops(dir_)) {
      ++found;
      if (!holdsTicket(drop) || !dropPages(drop).problems.empty()) broken.push_back(drop.document);
      for (const std::string& file : dropFiles(drop)) std::remove(file.c_str());  // taken
    }
  }
  client.join();
  EXPECT_EQ(found, kDrops);
  EXPECT_TRUE(broken.empty()) << broken.size() << " drops found without their files, the first " << broken.front();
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
  EXPECT_EQ(pages.problems, std::vector<std::string>{"Pages 3 to 9 are missing."});

  std::vector<std::string> names;
  for (const std::string& f : dropFiles(drop)) names.push_back(sys::fileNameOf(f));
  EXPECT_EQ(names, (std::vector<std::string>{"OC75.tif.end", "OC75.tif.job", "OC75_00001.tif", "OC75_00002.tif",
                                             "OC75_00010.tif"}));
}

// A page belongs to its drop whatever the letter case of its name, as the ticket
// and the extension do; two drops whose names differ only in case keep their own.
TEST_F(HubDropTest, PagesMatchTheirMarkerWithoutRegardToLetterCase) {
  put("DocI.tif.job");
  put("DocI.tif.end", "END FILE\r\n");
  put("doci_00001.tif");
  put("DOCI_00002.TIF");
  // Written as a client may write them (the file layer's own writes find a name
  // of another letter case and write that file).
  for (const char* name : {"Pair.tif.end", "PAIR.tif.end"}) std::ofstream(sys::joinPath(dir_, name)) << "END FILE\r\n";
  for (const char* name : {"Pair_00001.tif", "PAIR_00001.tif"}) std::ofstream(sys::joinPath(dir_, name)) << "x";
  std::map<std::string, std::vector<std::string>> pages;
  for (const Drop& drop : completeDrops(dir_)) {
    for (const std::string& file : dropPages(drop).files) pages[drop.document].push_back(sys::fileNameOf(file));
  }
  EXPECT_EQ(pages, (std::map<std::string, std::vector<std::string>>{{"DocI", {"doci_00001.tif", "DOCI_00002.TIF"}},
                                                                    {"PAIR", {"PAIR_00001.tif"}},
                                                                    {"Pair", {"Pair_00001.tif"}}}));
}

TEST_F(HubDropTest, PageProblems) {
  put("OC9.tif.end", "END FILE\r\n");
  auto problems = [&] { return dropPages(completeDrops(dir_).at(0)).problems; };
  EXPECT_EQ(problems(), std::vector<std::string>{"The job holds no page image."});
  put("OC9_1.tif");
  put("OC9_00001.tif");
  EXPECT_EQ(problems(), std::vector<std::string>{"Page 1 is given more than once."});
  put("OC9_3.tif");
  EXPECT_EQ(problems(), (std::vector<std::string>{"Page 1 is given more than once.", "Page 2 is missing."}));
  // Page numbers far beyond the pages present cost one row, not a row per number.
  put("OC9_999999999.tif");
  put("OC9_7.tif");
  EXPECT_EQ(problems(), (std::vector<std::string>{"Page 1 is given more than once.",
                                                  "Pages 2, 4 to 6, 8 to 999999998 are missing."}));
}

// Markers, tickets and pages come from outside: a link or a special file is
// refused at once (never followed, never waited on), and reads are bounded.
TEST_F(HubDropTest, MarkersTicketsAndPagesThatAreNotRegularFilesAreRefused) {
  const std::string outside = sys::createWorkingFolder("outside");
  sys::writeFile(sys::joinPath(outside, "end"), "END FILE\r\n");
  sys::writeFile(sys::joinPath(outside, "ticket"), "[Metadata]\r\nTitle=\"secret\"\r\n");
  sys::writeFile(sys::joinPath(outside, "page"), "secret");
  auto at = [&](const std::string& name) { return sys::joinPath(dir_, name); };
  ASSERT_EQ(::symlink(sys::joinPath(outside, "end").c_str(), at("L1.tif.end").c_str()), 0);
  ASSERT_EQ(::mkfifo(at("F1.tif.end").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", at("Z1.tif.end").c_str()), 0);
  put("B1.tif.end", "END FILE\r\n" + std::string(8192, ' '));  // larger than any marker
  put("OK1.tif.end", "END FILE\r\n");
  ASSERT_EQ(::symlink(sys::joinPath(outside, "ticket").c_str(), at("OK1.tif.job").c_str()), 0);
  ASSERT_EQ(::symlink(sys::joinPath(outside, "page").c_str(), at("OK1_1.tif").c_str()), 0);
  ASSERT_EQ(::mkfifo(at("OK1_2.tif").c_str(), 0600), 0);

  std::map<std::string, std::string> refusals;
  for (const Drop& drop : completeDrops(dir_)) refusals[drop.document] = drop.refusal;
  EXPECT_EQ(refusals.size(), 5u);
  EXPECT_EQ(refusals["L1"], "The end marker L1.tif.end is a link.");
  EXPECT_EQ(refusals["Z1"], "The end marker Z1.tif.end is a link.");
  EXPECT_NE(refusals["F1"].find("cannot be read"), std::string::npos);
  EXPECT_NE(refusals["B1"].find("cannot be read"), std::string::npos);
  EXPECT_EQ(refusals["OK1"], "");

  Drop ok;
  for (const Drop& drop : completeDrops(dir_)) {
    if (drop.document == "OK1") ok = drop;
  }
  try {
    readTicket(ok.ticket);
    ADD_FAILURE() << "a linked ticket was read";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 75);
  }
  const DropPages pages = dropPages(ok);
  EXPECT_EQ(pages.problems, std::vector<std::string>{"Page 1 (OK1_1.tif) is a link."});
  // The FIFO is listed as a page; reading it is refused at once, without blocking.
  ASSERT_EQ(pages.files.size(), 1u);
  EXPECT_THROW(sys::readFile(pages.files[0], kMaxPageBytes), rt::Error);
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

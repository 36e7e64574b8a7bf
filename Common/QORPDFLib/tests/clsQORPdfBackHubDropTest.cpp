// The hub engine's drop: the files it leaves in a watched folder, their order,
// its failures, and a drop converted by the hub server. On the virtual clock, so
// the pause before the end marker takes no real time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Common/QORPDFLib/tests/RaisedError.h"
#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

using test::errorOf;

struct Scratch {
  explicit Scratch(const char* prefix) : path(sys::createWorkingFolder(prefix)) {}
  ~Scratch() { std::filesystem::remove_all(path); }
  std::string path;
};

class HubDropTest : public ::testing::Test {
 protected:
  HubDropTest() {
    clock_->setAutoAdvance(true);
    ::setenv("QOR_DEBUG_OUTPUT", trace_.c_str(), 1);
  }
  ~HubDropTest() override {
    ::unsetenv("QOR_DEBUG_OUTPUT");
    sys::clearFaults();
    std::error_code ignored;
    std::filesystem::remove_all(sys::joinPath(sys::tempFolder(), "000004D2.pt"), ignored);
  }

  // A back end for document 1234 whose `images` page images (named as the
  // export names them: 1.tif ... A.tif ...) lie in its working directory.
  rt::Ref<clsQORPdfBack> prepared(int16_t images, const std::string& watched, int32_t type = 995,
                                  const std::string& data = "page") {
    auto back = rt::make<clsQORPdfBack>();
    back->OCDocID = 1234;
    back->CreatePDFWorkingDirectory(1234, images);
    back->TIFFWorkingDirectory = sys::joinPath(back->PDFWorkingDirectory, "000004D2");
    sys::createFolder(back->TIFFWorkingDirectory);
    if (type == 996) {
      sys::writeFile(sys::joinPath(back->TIFFWorkingDirectory, "000004D2.tif"), data);
    } else {
      for (int32_t n = 1; n <= images; ++n)
        sys::writeFile(sys::joinPath(back->TIFFWorkingDirectory, rt::hex(n) + ".tif"), data + std::to_string(n));
    }
    back->TIFFFilesCount = images;
    back->InputImageType = type;
    back->InputImageTypeExt = ".tif";
    back->WatchedFolder = watched;
    back->OutputFolder = "//hub/wf/out";
    back->PageContent = "Searchable Image (Compact)";
    back->TitleHeaderValue = "Invoice 1234";
    back->ConfidenceThreshold = 95;
    back->AutoPageRotate = true;
    return back;
  }

  std::string in(const std::string& name) const { return sys::joinPath(watched_.path, name); }
  std::string trace() const { return sys::fileExists(trace_) ? sys::readFile(trace_) : std::string(); }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scopedClock_{clock_};
  Scratch watched_{"watched"};
  Scratch traceFolder_{"trace"};
  std::string trace_ = sys::joinPath(traceFolder_.path, "trace.txt");
};

TEST_F(HubDropTest, SinglePageImagesAreMovedAsNumberedCopiesBetweenTicketAndEndMarker) {
  auto back = prepared(17, watched_.path);
  const std::string images = back->TIFFWorkingDirectory;
  back->MakePDFJobFile();

  const std::string ticket = sys::readFile(in("OC1234.tif.job"));
  EXPECT_EQ(ticket.rfind("[Metadata]\r\nFolvex:Flavor=\"Searchable Image (Compact)\"\r\n", 0), 0u);
  EXPECT_NE(ticket.find("\r\nTitle=\"Invoice 1234\"\r\n"), std::string::npos);
  EXPECT_NE(ticket.find("\r\nConfidence Threshold=95\r\n"), std::string::npos);
  EXPECT_NE(ticket.find("\r\nEnableAutoRotation=1\r\n"), std::string::npos);
  EXPECT_TRUE(ticket.ends_with("\r\nOutputFolder=\"//hub/wf/out\"\r\n"));
  // Pages 10 and 16 were exported as A.tif and 10.tif: copies follow the pages'
  // numbers, not the text order of the exported names (where 10.tif comes before 2.tif).
  for (int n = 1; n <= 17; ++n) {
    const std::string copy = in("OC1234_" + rt::Format(rt::Variant(n), "00000") + ".tif");
    EXPECT_EQ(sys::readFile(copy), "page" + std::to_string(n)) << copy;
  }
  EXPECT_EQ(sys::readFile(in("OC1234.tif.end")), "END FILE\r\n");
  EXPECT_EQ(sys::listFolder(watched_.path).size(), 19u);
  // The images were moved, not copied.
  EXPECT_TRUE(sys::listFolder(images).empty());
}

// A drop without waiting, as the trace tells it: the procedures nested, and the
// paths of the ticket and the end marker.
TEST_F(HubDropTest, TheTraceFollowsTheDropStepByStep) {
  auto back = prepared(1, watched_.path);
  back->MakePDFJobFile();
  EXPECT_EQ(trace(), "-> clsQORPDFBack.MakePDFJobFile()\r\n"
                     "WaitForPDFStatus: False\r\n"
                     "   -> clsQORPDFBack.CreateJobFile()\r\n"
                     "CreateJobFile: " + in("OC1234.tif.job") + "\r\n"
                     "   <- clsQORPDFBack.CreateJobFile()\r\n"
                     "   -> clsQORPDFBack.MoveToWatchedFolder()\r\n"
                     "Getting ready to copy images.\r\n"
                     "MoveToWatchedFolder: " + in("OC1234.tif.end") + "\r\n"
                     "   <- clsQORPDFBack.MoveToWatchedFolder()\r\n"
                     "<- clsQORPDFBack.MakePDFJobFile()\r\n");
}

// Every setting of the back end reaches its own line of the job ticket: the four
// header texts and the dictionaries and languages at once, each flag on its own.
TEST_F(HubDropTest, EachSettingReachesItsOwnLineOfTheTicket) {
  auto dropped = [&](const std::function<void(clsQORPdfBack&)>& arrange) {
    std::error_code ignored;
    std::filesystem::remove_all(sys::joinPath(sys::tempFolder(), "000004D2.pt"), ignored);
    for (const sys::DirEntry& e : sys::listFolder(watched_.path)) sys::deleteFile(in(e.name));
    auto back = prepared(1, watched_.path);
    arrange(*back);
    back->MakePDFJobFile();
    return sys::readFile(in("OC1234.tif.job"));
  };
  const std::string texts = dropped([](clsQORPdfBack& b) {
    b.TitleHeaderValue = "the title";
    b.SubjectHeaderValue = "the subject";
    b.AuthorHeaderValue = "the author";
    b.KeywordsHeaderValue = "the keywords";
    b.Languages = "German";
    b.Dictionary = "Legal";
  });
  for (const char* line : {"\r\nTitle=\"the title\"\r\n", "\r\nSubject=\"the subject\"\r\n",
                           "\r\nAuthor=\"the author\"\r\n", "\r\nKeywords=\"the keywords\"\r\n",
                           "\r\nLanguages=\"German\"\r\n", "\r\nDictionaries=\"Legal\"\r\n"})
    EXPECT_NE(texts.find(line), std::string::npos) << line << texts;

  struct Flag {
    bool clsQORPdfBack::*field;
    const char* key;
  };
  const Flag flags[] = {
      {&clsQORPdfBack::LowOCRConfidence, "Confidence Suspects="},
      {&clsQORPdfBack::LowFontConfidence, "Font Suspects="},
      {&clsQORPdfBack::WordNotInDictionary, "Dictionary Suspects="},
      {&clsQORPdfBack::MixedAlphaNumeric, "Mixed Suspects="},
      {&clsQORPdfBack::NumericOnly, "Numeric Suspects="},
      {&clsQORPdfBack::CreateThumbnails, "Folvex:Create Thumbnails="},
      {&clsQORPdfBack::EmbedFonts, "Folvex:Font Embedding="},
      {&clsQORPdfBack::EnableLinks, "Folvex:Enable Links="},
      {&clsQORPdfBack::EnableStructure, "Folvex:Structure="},
  };
  for (const Flag& on : flags) {
    SCOPED_TRACE(on.key);
    const std::string ticket = dropped([&](clsQORPdfBack& b) { b.*on.field = true; });
    for (const Flag& f : flags) {
      const std::string line = std::string("\r\n") + f.key + (&f == &on ? "\"On\"" : "\"Off\"") + "\r\n";
      EXPECT_NE(ticket.find(line), std::string::npos) << line;
    }
  }
}

TEST_F(HubDropTest, AMultiPageTiffIsOneCopyFromTheFileNamedByTheDocumentId) {
  auto back = prepared(3, watched_.path, 996, "three pages");
  back->MakePDFJobFile();
  EXPECT_EQ(sys::readFile(in("OC1234_1.tif")), "three pages");
  EXPECT_TRUE(sys::fileExists(in("OC1234.tif.job")));
  EXPECT_TRUE(sys::fileExists(in("OC1234.tif.end")));
  EXPECT_EQ(sys::listFolder(watched_.path).size(), 3u);
}

// The hub takes a job on as soon as its end marker is there, so the marker must
// come after every copy, and after the pause that lets the copies settle.
TEST_F(HubDropTest, TheEndMarkerIsWrittenLastAfterASecond) {
  clock_->setAutoAdvance(false);
  std::atomic<bool> dropped{false};
  std::thread releaseThread([&] {
    auto back = prepared(2, watched_.path);
    back->MakePDFJobFile();
    dropped = true;
  });
  // A drop without the pause ends on its own: then there is nothing to wait for.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (clock_->waiting() == 0 && !dropped && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  if (clock_->waiting() == 0) {
    releaseThread.join();
    FAIL() << "the drop did not pause before its end marker";
  }
  EXPECT_TRUE(sys::fileExists(in("OC1234.tif.job")));
  EXPECT_TRUE(sys::fileExists(in("OC1234_00002.tif")));
  EXPECT_FALSE(sys::fileExists(in("OC1234.tif.end")));
  clock_->advance(1000);
  releaseThread.join();
  EXPECT_TRUE(sys::fileExists(in("OC1234.tif.end")));
}

TEST_F(HubDropTest, AWatchedFolderThatStaysLockedFailsTheTicketAfterSixRetries) {
  auto back = prepared(1, watched_.path);
  sys::ScopedFault locked(sys::Fault::ReadOnlyFolder, watched_.path);
  const rt::Error e = errorOf([&] { back->CreateJobFile(back->JobRecordFromFields(), ".tif"); });
  EXPECT_EQ(e.number(), rt::err::PathFileAccess);
  EXPECT_EQ(e.source(), "clsQORPDFBack.CreateJobFile");
  EXPECT_EQ(e.description(), "Path/File access errorFile: " + watched_.path + "/OC1234.tif.job");
  const std::string lines = trace();
  EXPECT_NE(lines.find("CreateJobFile: Error 75 or 53: retry: 6"), std::string::npos);
  EXPECT_EQ(lines.find("retry: 7"), std::string::npos);
}

// A failed drop removes the working directory and passes the failure on as it
// arose; what was already dropped stays, without an end marker the hub would act on.
TEST_F(HubDropTest, AMissingImageFailsTheDropAndRemovesTheWorkingDirectory) {
  auto back = prepared(3, watched_.path);
  const std::string missing = sys::joinPath(back->TIFFWorkingDirectory, "3.tif");
  const std::string working = back->PDFWorkingDirectory;
  sys::deleteFile(missing);
  const rt::Error e = errorOf([&] { back->MakePDFJobFile(); });
  EXPECT_EQ(e.number(), rt::err::FileNotFound);
  EXPECT_EQ(e.source(), "clsQORPdfBack.MoveToWatchedFolder");
  EXPECT_NE(e.description().find(" Line: 1 File: " + missing + "  "), std::string::npos) << e.description();
  EXPECT_TRUE(e.description().ends_with("  ")) << "no end marker while copying";
  EXPECT_NE(trace().find("MoveToWatchedFolder: Error 75 or 53: retry: 6"), std::string::npos);
  EXPECT_FALSE(sys::folderExists(working));
  EXPECT_TRUE(back->TIFFWorkingDirectory.empty());
  EXPECT_TRUE(sys::fileExists(in("OC1234.tif.job")));
  EXPECT_TRUE(sys::fileExists(in("OC1234_00002.tif")));
  EXPECT_FALSE(sys::fileExists(in("OC1234.tif.end")));
}

TEST_F(HubDropTest, TheHubServerConvertsTheDropIntoTheWorkflowsOutputFolder) {
  using folvex::samples::TiffCoding;
  struct Case {
    int32_t type;
    int16_t images;
    std::string data;
    int pages;
  };
  const Case cases[] = {
      {995, 2, folvex::samples::tiff(1, TiffCoding::Group4), 2},
      {996, 1, folvex::samples::tiff(3, TiffCoding::Group4), 3},
  };
  for (const Case& c : cases) {
    Scratch hub("hub");
    folvex::hub::HubServer server(hub.path);
    folvex::hub::createWorkflow(server.paths(), {"WF1"}, "test");
    const folvex::hub::Workflow wf = folvex::hub::workflowFolders(server.paths(), "WF1");

    auto back = prepared(c.images, wf.watchedFolder, c.type, c.data);
    back->Workflow = "WF1";
    back->OutputFolder = wf.outputFolder;
    back->MakePDFJobFile();
    EXPECT_EQ(server.runOnce(), 1);

    folvex::test::PdfFacts facts;
    ASSERT_TRUE(folvex::test::checkStructure(sys::readFile(sys::joinPath(wf.outputFolder, "OC1234.pdf")), &facts));
    EXPECT_EQ(facts.pages, c.pages);
    EXPECT_EQ(facts.info["Title"], "Invoice 1234");
    back->DeletePDFWorkingDirectory();
  }
}

}  // namespace
}  // namespace pdfserv

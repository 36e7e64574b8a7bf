// The back end against the real conversion server (created by program
// identifier through the registry) and the real merge program, on the virtual
// clock so that none of its pauses takes real time.
#include "Common/QORPDFLib/clsQORPdfBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Common/QORPDFLib/PdfBackErrors.h"
#include "Common/QORPDFLib/frmPDFStatus.h"
#include "Common/QORPDFLib/tests/RaisedError.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/FolvexCapture/ServerFaults.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace pdfserv {
namespace {

namespace code = back::code;

using test::errorOf;

class ClsQORPdfBackTest : public ::testing::Test {
 protected:
  ClsQORPdfBackTest() {
    clock_->setAutoAdvance(true);
    stitch::registerProgramFolder(stitch::runningProgramFolder());
  }
  ~ClsQORPdfBackTest() override {
    folvex::clearServerFaults();
    folvex::stopServerJournal();
    std::error_code ignored;
    std::filesystem::remove_all(sys::joinPath(sys::tempFolder(), "0000004D.pt"), ignored);
  }

  // A back end holding `images` page images of document 77, exported as the
  // release entry does: <working directory>/0000004D/1.tif, 2.tif ... A.tif ...
  rt::Ref<clsQORPdfBack> prepared(int16_t images) {
    auto back = rt::make<clsQORPdfBack>();
    back->CreatePDFWorkingDirectory(77, images);
    back->TIFFWorkingDirectory = sys::joinPath(back->PDFWorkingDirectory, "0000004D");
    sys::createFolder(back->TIFFWorkingDirectory);
    for (int32_t n = 1; n <= images; ++n)
      sys::writeFile(sys::joinPath(back->TIFFWorkingDirectory, rt::hex(n) + ".tif"),
                     folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4));
    back->TIFFFilesCount = images;
    back->PDFOutputBaseName = "0000004D";
    back->PDFFileSpec = sys::joinPath(out_.path, "0000004D.pdf");
    back->OutputFormatType = 1;
    back->Language = 1;
    back->Accuracy = 4;
    back->ConfidenceThreshold = 50;
    back->Orientation0 = true;
    back->TitleHeaderValue = "Invoice 77";
    return back;
  }

  // A stand-in merge program in its own program folder: a script that runs `body`.
  void fakeMergeProgram(const std::string& body) {
    const std::string program = sys::joinPath(fake_.path, "stitch.exe");
    sys::writeFile(program, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    stitch::registerProgramFolder(fake_.path);
  }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scopedClock_{clock_};
  struct Scratch {
    explicit Scratch(const char* prefix) : path(sys::createWorkingFolder(prefix)) {}
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string path;
  };
  Scratch out_{"pdfout"};
  Scratch fake_{"fakestitch"};
};

// Every code the back end knows, with its text; any other number, while no
// conversion server object exists, is an unknown error.
TEST_F(ClsQORPdfBackTest, EachBackEndCodeHasItsOwnText) {
  const std::pair<uint32_t, const char*> table[] = {
      {static_cast<uint32_t>(-10001), "Success"},
      {0x80040200u, "Success"},
      {0x80040201u, "PDF Toolkit Load Error in Stitch.exe"},
      {0x80040202u, "Incorrect Number of Files to Process"},
      {0x80040203u, "File1 Could Not Be Read in Stitch.exe"},
      {0x80040204u, "File2 Could Not Be Read in Stitch.exe"},
      {0x80040205u, "Toolkit Timeout"},
      {0x80040206u, "File2 Could Not Be Read in Stitch.exe"},
      {0x80040207u, "Invalid Stitch.exe Path"},
      {0x80040208u, "PDF Toolkit General Failure in Stitch.exe"},
      {0x80040209u, "PDF Toolkit Couldn't Be Initialized in Stitch.exe"},
      {0x8004020Au, "Timeout Occurred Waiting For Stitch.exe To Return"},
      {0x8004020Bu, "QOR_ERR_COMBINEPDF_TOPRYNS_LOAD"},
      {0x8004020Cu, "Files Not Deleted While Combining PDF Files"},
      {0x8004020Du, "Unknown Error in Stitch.exe"},
      {0x8004020Eu, "CombinePDF is Already In Progress"},
      {0x8004020Fu, "The Folvex OLE object was not initialized (does not exist)."},
      {0x80040210u, "There is a PDF document conversion in progress."},
      {0x80040211u, "There are no PDF documents in progress."},
      {0x80040214u, "Problem creating PDF temporary working directory"},
      {0x80040215u, "Invalid number of image files specified (ImageFileCount is < 1)"},
      {0x80040216u, "General Error In PrynsPDF"},
      {0x80040217u, "The Windows Temp directory does not exist"},
      {0x80040218u, "The PDF working directory does not exist"},
      {0x80040219u,
       "The PDF working directory must be a subdirectory of the Windows temp directory.  Currently it is not."},
      {0x8004021Au,
       "Drumeth Capture 2.X is not properly installed or you are using an older version of the Drumeth Capture "
       "product."},
      {0x8004021Bu, "Windows directory cannot be found"},
      {0x8004021Cu,
       "The PDF temp file already exists in the PDF working directory.  This file cannot be overwritten."},
      {1508, "Stitch.exe not found"},
      {1509, "Not enough disk space for pdf creation"},
      {0x80040212u, "Unknown error"},
      {0x80040213u, "Unknown error"},
      {1010, "Unknown error"},
      {9016, "Unknown error"},
  };
  auto back = rt::make<clsQORPdfBack>();
  for (const auto& [code, text] : table)
    EXPECT_EQ(back->BackEndErrorMessage(static_cast<int32_t>(code)), text) << std::hex << code;
}

TEST_F(ClsQORPdfBackTest, TheWorkingDirectoryIsNamedByTheDocumentIdInTheTempFolder) {
  EXPECT_EQ(clsQORPdfBack::WorkingDirectoryName(77), "0000004D.pt");
  EXPECT_EQ(clsQORPdfBack::WorkingDirectoryName(-1), "FFFFFFFF.pt");
  auto back = rt::make<clsQORPdfBack>();
  back->CreatePDFWorkingDirectory(77, 3);
  const std::string dir = sys::joinPath(sys::tempFolder(), "0000004D.pt");
  EXPECT_EQ(back->PDFWorkingDirectory, dir);
  EXPECT_TRUE(sys::folderExists(dir));
  // A second conversion of the same document empties it of files, keeping folders.
  sys::writeFile(sys::joinPath(dir, "Temp001.pdf"), "old");
  sys::createFolder(sys::joinPath(dir, "0000004D"));
  rt::make<clsQORPdfBack>()->CreatePDFWorkingDirectory(77, 3);
  EXPECT_FALSE(sys::fileExists(sys::joinPath(dir, "Temp001.pdf")));
  EXPECT_TRUE(sys::folderExists(sys::joinPath(dir, "0000004D")));
}

TEST_F(ClsQORPdfBackTest, TheDiskMustHold350000BytesAnImageAndNeverLessThan5000000) {
  struct Case {
    int64_t free;
    int16_t images;
    bool enough;
  };
  for (const Case& c : {Case{6'999'999, 20, false}, Case{7'000'000, 20, true}, Case{4'999'999, 3, false},
                        Case{5'000'000, 3, true}, Case{0, 0, false}})
    EXPECT_EQ(clsQORPdfBack::DiskSpaceSuffices(c.free, c.images), c.enough) << c.free << " " << c.images;

  // A full disk reaches the caller wrapped in the working-directory code.
  sys::ScopedFault full(sys::Fault::DiskFull, sys::systemFolder());
  rt::Error e = errorOf([] { rt::make<clsQORPdfBack>()->CreatePDFWorkingDirectory(77, 3); });
  EXPECT_EQ(e.number(), code::WorkingDirectory);
  EXPECT_EQ(e.source(), "clsQORPdfBack.CreatePDFWorkingDirectory");
  EXPECT_EQ(e.description(), "Problem creating PDF temporary working directory: Not enough disk space for pdf creation");
}

TEST_F(ClsQORPdfBackTest, AWaitEndsOnTimeAcrossMidnight) {
  sys::LocalTime before{2026, 12, 17, 23, 59, 59};
  auto clock = std::make_shared<sys::VirtualClock>(sys::fromLocal(before));
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);
  clsQORPdfBack::WaitSeconds(2);
  sys::LocalTime after = sys::toLocal(clock->now());
  EXPECT_EQ(after.day, 18);
  EXPECT_EQ(after.hour * 3600 + after.minute * 60 + after.second, 1);
}

TEST_F(ClsQORPdfBackTest, TheProgramFolderComesFromTheRegistryWithASeparatorAdded) {
  auto back = rt::make<clsQORPdfBack>();
  stitch::registerProgramFolder("/apps/capture");
  EXPECT_EQ(back->GetOrvanePath(), "/apps/capture/");
  // No installed product: the program's own folder, where the build puts stitch.exe.
  sys::RegistryStore::machine().deleteValue(stitch::kProductKey, stitch::kProgramFolderValue);
  EXPECT_EQ(back->GetOrvanePath(), stitch::runningProgramFolder() + "/");
  EXPECT_FALSE(sys::RegistryStore::machine().getString(stitch::kProductKey, stitch::kProgramFolderValue));
}

TEST_F(ClsQORPdfBackTest, CleaningRemovesTheFoldersUpToTheTempFolderAndNothingOutsideIt) {
  auto back = rt::make<clsQORPdfBack>();
  back->CreatePDFWorkingDirectory(77, 1);
  const std::string images = sys::joinPath(back->PDFWorkingDirectory, "0000004D");
  sys::createFolder(images);
  sys::writeFile(sys::joinPath(images, "1.tif"), "x");
  back->TIFFWorkingDirectory = images;
  back->DeletePDFWorkingDirectory();
  EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));
  EXPECT_TRUE(sys::folderExists(sys::tempFolder()));
  EXPECT_EQ(back->TIFFWorkingDirectory, "");

  // Outside the temp folder, also when the temp folder's text is in the path.
  const std::string outside = sys::joinPath(sys::systemFolder(), "outside");
  sys::createFolders(sys::joinPath(outside, "0000004D.pt"));
  const std::string sneaky = sys::joinPath(sys::tempFolder(), "../outside/0000004D.pt");
  for (const std::string& dir : {sys::joinPath(outside, "0000004D.pt"), sneaky}) {
    rt::Error e = errorOf([&] { back->CleanTempDir(dir); });
    EXPECT_EQ(e.number(), code::NotUnderTemp) << dir;
    EXPECT_EQ(e.source(), "clsQORPdfBack.CleanTempDir");
    EXPECT_TRUE(sys::folderExists(sys::joinPath(outside, "0000004D.pt")));
  }
  std::filesystem::remove_all(outside);
}

// While it removes the working directory the status window says so, with an
// empty progress line in place of whatever the window showed before.
TEST_F(ClsQORPdfBackTest, CleaningShowsItsMessageWithAnEmptyProgressLine) {
  auto back = rt::make<clsQORPdfBack>();
  back->CreatePDFWorkingDirectory(77, 1);
  back->TIFFWorkingDirectory = sys::joinPath(back->PDFWorkingDirectory, "0000004D");
  sys::createFolder(back->TIFFWorkingDirectory);
  frmPDFStatus& status = frmPDFStatus::instance();
  std::string progress = "3 of 4";
  status.SetCaptions("Combining Temporary Files...", progress);
  // Runs inside the clean-up's first pause, which lets this thread's queue run.
  bool looked = false, shownWhileWaiting = false;
  std::string messageWhileWaiting, progressWhileWaiting = "unread";
  rt::Apartment::current()->post([&] {
    looked = true;
    shownWhileWaiting = status.Visible();
    messageWhileWaiting = status.Label1.Caption();
    progressWhileWaiting = status.label3.Caption();
  });
  back->DeletePDFWorkingDirectory();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(shownWhileWaiting);
  EXPECT_EQ(messageWhileWaiting, "Removing Temporary Files...");
  EXPECT_EQ(progressWhileWaiting, "");
  EXPECT_FALSE(status.Visible());
  EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));
}

// A process whose current folder is the one being removed is moved out of it,
// up to the temp folder, so that it is not left in a folder that is gone.
TEST_F(ClsQORPdfBackTest, CleaningMovesTheCurrentFolderOutOfWhatItRemoves) {
  auto back = rt::make<clsQORPdfBack>();
  back->CreatePDFWorkingDirectory(77, 1);
  back->TIFFWorkingDirectory = sys::joinPath(back->PDFWorkingDirectory, "0000004D");
  sys::createFolder(back->TIFFWorkingDirectory);
  const std::string before = sys::currentFolder();
  sys::setCurrentFolder(back->TIFFWorkingDirectory);
  const rt::Error e = errorOf([&] { back->DeletePDFWorkingDirectory(); });
  const std::string during = sys::currentFolder();
  sys::setCurrentFolder(before);
  EXPECT_EQ(e.number(), 0) << e.description();
  EXPECT_EQ(during, sys::joinPath(clsQORPdfBack::GetWindowsDir(), "temp"));
  EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));
}

// A private root spelt with "//" and ".." (a cache path set so) still lets the
// working directory be removed once the PDF is written.
TEST_F(ClsQORPdfBackTest, CleaningWorksUnderARootSpeltWithDoubleSeparatorsAndDotDot) {
  const char* before = std::getenv("QOR_TEST_ROOT");
  const std::string plain = before ? before : "";
  Scratch base{"root"};
  sys::createFolders(sys::joinPath(base.path, "odd"));
  ::setenv("QOR_TEST_ROOT", (base.path + "//odd/../").c_str(), 1);
  auto back = rt::make<clsQORPdfBack>();
  back->CreatePDFWorkingDirectory(77, 1);
  back->TIFFWorkingDirectory = sys::joinPath(back->PDFWorkingDirectory, "0000004D");
  sys::createFolder(back->TIFFWorkingDirectory);
  const std::string working = back->PDFWorkingDirectory;
  const rt::Error e = errorOf([&] { back->DeletePDFWorkingDirectory(); });
  if (before)
    ::setenv("QOR_TEST_ROOT", plain.c_str(), 1);
  else
    ::unsetenv("QOR_TEST_ROOT");
  EXPECT_EQ(e.number(), 0) << e.description();
  EXPECT_FALSE(sys::folderExists(working));
}

TEST_F(ClsQORPdfBackTest, AFolderThatStaysLockedIsTriedTenTimesFiveSecondsApart) {
  auto back = rt::make<clsQORPdfBack>();
  back->CreatePDFWorkingDirectory(77, 1);
  sys::writeFile(sys::joinPath(back->PDFWorkingDirectory, "held.tif"), "x");
  sys::ScopedFault held(sys::Fault::RefuseDelete, back->PDFWorkingDirectory);
  const int64_t start = clock_->tickMs();
  rt::Error e = errorOf([&] { back->CleanTempDir(back->PDFWorkingDirectory); });
  EXPECT_EQ(e.number(), rt::err::PathFileAccess);
  EXPECT_EQ(e.source(), "clsQORPdfBack.CleanTempDir");
  // One second before it starts, then ten waits of five seconds.
  EXPECT_NEAR(static_cast<double>(clock_->tickMs() - start), 51'000.0, 1'000.0);
}

// A clean-up shows its status window while it works; every failing end takes the
// window down again, so no window stays over the release script's own.
TEST_F(ClsQORPdfBackTest, AFailedCleanUpDoesNotLeaveItsStatusWindowUp) {
  struct Case {
    const char* what;
    std::function<std::string(clsQORPdfBack&)> folder;  // what to clean, arranged
    int32_t number;
  };
  const Case cases[] = {
      {"a folder that stays locked",
       [](clsQORPdfBack& b) {
         sys::writeFile(sys::joinPath(b.PDFWorkingDirectory, "held.tif"), "x");
         sys::addFault(sys::Fault::RefuseDelete, b.PDFWorkingDirectory);
         return b.PDFWorkingDirectory;
       },
       75},
      {"a folder that is not there",
       [](clsQORPdfBack& b) { return sys::joinPath(b.PDFWorkingDirectory, "gone"); }, static_cast<int32_t>(0x80040218u)},
      {"the folder above the temp folder", [](clsQORPdfBack&) { return sys::systemFolder(); }, static_cast<int32_t>(0x80040219u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto back = rt::make<clsQORPdfBack>();
    back->CreatePDFWorkingDirectory(77, 1);
    const std::string folder = c.folder(*back);
    const rt::Error e = errorOf([&] { back->CleanTempDir(folder); });
    sys::clearFaults();
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.source(), "clsQORPdfBack.CleanTempDir");
    EXPECT_FALSE(frmPDFStatus::instance().Visible());
    EXPECT_TRUE(sys::folderExists(sys::systemFolder()));
  }
}

TEST_F(ClsQORPdfBackTest, TwentyImagesBecomeOnePdfOfTwentyPagesThroughTwoPartsAndOneMerge) {
  auto back = prepared(20);
  back->CreatePDFFile();
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  std::map<std::string, std::string> info = folvex::test::pdfInfo(back->PDFFileSpec);
  EXPECT_EQ(info["Pages"], "20");
  EXPECT_EQ(info["Title"], "Invoice 77");
  if (folvex::test::toolInstalled("qpdf")) {
    EXPECT_TRUE(folvex::test::qpdfAccepts(back->PDFFileSpec));
  }
  // Pages, parts, the answer and the result are gone; the last request stays
  // until the working directory is removed.
  for (const sys::DirEntry& e : sys::listFolder(back->PDFWorkingDirectory))
    EXPECT_TRUE(e.isFolder() || e.name == "tostitch.dat") << e.name;
  EXPECT_TRUE(sys::listFolder(back->TIFFWorkingDirectory).empty());
}

// The PDF reaches its name through a file beside it: a full disk fails the
// release with the procedure named and leaves an earlier PDF whole.
TEST_F(ClsQORPdfBackTest, AFullDiskAtTheFinalCopyKeepsTheEarlierPdf) {
  auto back = prepared(2);
  sys::writeFile(back->PDFFileSpec, "earlier release");
  sys::ScopedFault full(sys::Fault::DiskFull, out_.path);
  const rt::Error e = errorOf([&] { back->CreatePDFFile(); });
  EXPECT_EQ(e.number(), 61);
  EXPECT_EQ(e.source(), "clsQORPdfBack.FinishPDFOutput");
  EXPECT_EQ(sys::readFile(back->PDFFileSpec), "earlier release");
  EXPECT_EQ(sys::listFolder(out_.path).size(), 1u) << "no partial file beside it";
}

TEST_F(ClsQORPdfBackTest, TheServerIsGivenTheSettingsAndAtMostFifteenImagesAGroup) {
  auto back = prepared(16);
  folvex::startServerJournal();
  back->CreatePDFFile();
  const std::vector<std::string> calls = folvex::serverJournal();
  auto count = [&](const std::string& call) { return std::count(calls.begin(), calls.end(), call); };
  EXPECT_EQ(count("StartJob()"), 2);
  EXPECT_EQ(count("totalImageCnt=16"), 2);
  EXPECT_EQ(count("orientOpts=1"), 2);
  EXPECT_EQ(count("outputFormats=1"), 2);
  // An empty author goes as one blank.
  EXPECT_EQ(count("SetPDFInfo( , 1)"), 2);
  if (folvex::test::toolInstalled("pdfinfo")) {
    EXPECT_EQ(folvex::test::pdfInfo(back->PDFFileSpec)["Pages"], "16");
  }
}

// The calls that start a job and a document, in their order, each option from
// its own setting, and the four document information texts with their indexes.
TEST_F(ClsQORPdfBackTest, TheServerIsGivenEachOptionAndEachInformationTextInOrder) {
  auto back = prepared(1);
  back->OutputFormatType = 3;
  back->Language = 5;
  back->Accuracy = 16;
  back->ConfidenceThreshold = 73;
  back->LowFontConfidence = true;
  back->Orientation90 = true;
  back->AuthorHeaderValue = "Ann";
  back->SubjectHeaderValue = "Tax";
  back->KeywordsHeaderValue = "k1";
  const std::string w = back->PDFWorkingDirectory;
  folvex::startServerJournal();
  back->CreatePDFFile();
  const std::vector<std::string> calls = folvex::serverJournal();
  const auto first = std::find(calls.begin(), calls.end(), "ResetJobInfo()");
  const auto last = std::find(calls.begin(), calls.end(), "ProcessFile(" + back->TIFFWorkingDirectory + "/1.tif)");
  ASSERT_TRUE(first != calls.end() && last != calls.end() && first < last);
  EXPECT_EQ(std::vector<std::string>(first, last),
            (std::vector<std::string>{"ResetJobInfo()",
                                      "EnableErrorReport(False)",
                                      "EnableReportLogging(True)",
                                      "bGraphicFbk=True",
                                      "orientOpts=3",
                                      "languageID=5",
                                      "outputFormats=3",
                                      "TempPath=" + w,
                                      "performPref=16",
                                      "suspectPrefs=4",
                                      "suspectConfThreshold=73",
                                      "StartJob()",
                                      "sOutBaseName=0000004D",
                                      "sOutPath=" + w,
                                      "sInPath=" + back->TIFFWorkingDirectory,
                                      "sInputFbk=",
                                      "sOutputFbk=",
                                      "totalImageCnt=1",
                                      "bAppendPgs=True",
                                      "StartDoc()",
                                      "Visible=True",
                                      "SetPDFInfo(Ann, 1)",
                                      "SetPDFInfo(Invoice 77, 3)",
                                      "SetPDFInfo(Tax, 4)",
                                      "SetPDFInfo(k1, 2)"}));
}

// The engine's pauses on the clock: 2 seconds before the first group, then 2
// seconds after the group's document is finished and 1 second after the server
// object is let go. (With more groups the merge program's run moves the clock too.)
TEST_F(ClsQORPdfBackTest, OneGroupTakesFiveSecondsOfPauses) {
  auto back = prepared(1);
  const int64_t start = clock_->tickMs();
  back->CreatePDFFile();
  EXPECT_NEAR(static_cast<double>(clock_->tickMs() - start), 5000.0, 500.0);
}

// Each orientation and suspect switch is its own bit of the server's options;
// 180 and 270 are not in the order of the switches.
TEST_F(ClsQORPdfBackTest, EachOrientationAndSuspectSwitchSetsItsOwnBit) {
  struct Case {
    const char* what;
    std::function<void(clsQORPdfBack&)> set;
    const char* call;
  };
  const Case cases[] = {
      {"90", [](clsQORPdfBack& b) { b.Orientation0 = false; b.Orientation90 = true; }, "orientOpts=2"},
      {"180", [](clsQORPdfBack& b) { b.Orientation0 = false; b.Orientation180 = true; }, "orientOpts=8"},
      {"270", [](clsQORPdfBack& b) { b.Orientation0 = false; b.Orientation270 = true; }, "orientOpts=4"},
      {"all four", [](clsQORPdfBack& b) { b.Orientation90 = b.Orientation180 = b.Orientation270 = true; },
       "orientOpts=15"},
      {"low OCR confidence", [](clsQORPdfBack& b) { b.LowOCRConfidence = true; }, "suspectPrefs=1"},
      {"word not in dictionary", [](clsQORPdfBack& b) { b.WordNotInDictionary = true; }, "suspectPrefs=2"},
      {"low font confidence", [](clsQORPdfBack& b) { b.LowFontConfidence = true; }, "suspectPrefs=4"},
      {"mixed case", [](clsQORPdfBack& b) { b.MixedCase = true; }, "suspectPrefs=8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto back = prepared(1);
    c.set(*back);
    folvex::startServerJournal();
    back->CreatePDFFile();
    const std::vector<std::string> calls = folvex::serverJournal();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(c.call)), 1);
    folvex::stopServerJournal();
    back->DeletePDFWorkingDirectory();
  }
}

TEST_F(ClsQORPdfBackTest, AServerFailurePassesThroughWithTheServersTextAndTheWorkingDirectoryGoes) {
  auto back = prepared(3);
  folvex::ScopedServerFault fault("ProcessFile", folvex::code::FileIO, 1);
  rt::Error e = errorOf([&] { back->CreatePDFFile(); });
  EXPECT_EQ(e.number(), folvex::code::FileIO);
  EXPECT_EQ(e.source(), "clsQORPdfBack.Process15Files");
  EXPECT_EQ(e.description(), folvex::ServerMessage(folvex::code::FileIO));
  EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));
  EXPECT_FALSE(sys::fileExists(back->PDFFileSpec));
}

TEST_F(ClsQORPdfBackTest, AServerThatIsNotInstalledIsReportedAsSuch) {
  auto back = prepared(2);
  folvex::setServerInstalled(false);
  const rt::Error e = errorOf([&] { back->CreatePDFFile(); });
  folvex::setServerInstalled(true);
  EXPECT_EQ(e.number(), static_cast<int32_t>(0x8004021Au));
  EXPECT_EQ(e.source(), "clsQORPdfBack.CreatePDFObject");
  EXPECT_EQ(e.description(),
            "Drumeth Capture 2.X is not properly installed or you are using an older version of the Drumeth Capture "
            "product.");
  EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));
}

// A failing result of each call whose result counts names the engine's step,
// with the server's own number and text; the working directory goes.
TEST_F(ClsQORPdfBackTest, EachFailingServerResultNamesItsStep) {
  const std::pair<const char*, const char*> steps[] = {{"StartJob", "clsQORPdfBack.StartPDFJob"},
                                                        {"StartDoc", "clsQORPdfBack.StartPDFDoc"},
                                                        {"FinishDoc", "clsQORPdfBack.ConvertALLFilesInGroupsOf15"},
                                                        {"EndJob", "clsQORPdfBack.EndPDFJob"}};
  for (const auto& [member, source] : steps) {
    auto back = prepared(1);
    folvex::ScopedServerFault fault(member, folvex::code::FileIO);
    const rt::Error e = errorOf([&] { back->CreatePDFFile(); });
    EXPECT_EQ(e.number(), 9016) << member;
    EXPECT_EQ(e.source(), source) << member;
    EXPECT_EQ(e.description(), folvex::ServerMessage(9016)) << member;
    EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory)) << member;
  }
}

TEST_F(ClsQORPdfBackTest, NothingIsConvertedWithoutImagesOrWithoutTheMergeProgram) {
  folvex::startServerJournal();
  auto none = prepared(0);
  EXPECT_EQ(errorOf([&] { none->CreatePDFFile(); }).number(), code::NoImages);

  stitch::registerProgramFolder(fake_.path);  // a folder without stitch.exe
  auto back = prepared(1);
  rt::Error e = errorOf([&] { back->CreatePDFFile(); });
  EXPECT_EQ(e.number(), code::StitchMissing);
  EXPECT_EQ(e.description(), "Stitch.exe not found");
  EXPECT_TRUE(folvex::serverJournal().empty());
}

// A merge program that cannot be started is named in the failure.
TEST_F(ClsQORPdfBackTest, AMergeProgramThatCannotStartIsNamed) {
  const std::string program = sys::joinPath(fake_.path, "stitch.exe");
  sys::writeFile(program, "not a program");  // present, but not executable
  stitch::registerProgramFolder(fake_.path);
  auto back = prepared(16);
  const rt::Error e = errorOf([&] { back->CreatePDFFile(); });
  EXPECT_NE(e.number(), 0);
  EXPECT_EQ(e.source(), "clsQORPdfBack.ExecCmdWait");
  EXPECT_EQ(e.description(), "Error creating process: " + program);
  EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));

  const rt::Error direct = errorOf([&] { rt::make<clsQORPdfBack>()->ExecCmdWait("/no/such/stitch.exe"); });
  EXPECT_NE(direct.number(), 0);
  EXPECT_EQ(direct.source(), "clsQORPdfBack.ExecCmdWait");
  EXPECT_EQ(direct.description(), "Error creating process: /no/such/stitch.exe");
}

// A part that went missing before the merge: nothing is merged (the merge
// program is not started) and the failure says so.
TEST_F(ClsQORPdfBackTest, APartMissingBeforeTheMergeStopsIt) {
  const std::string log = sys::joinPath(fake_.path, "requests.log");
  fakeMergeProgram("echo run >> '" + log + "'\nprintf '\"ok\",0\\r\\n' > topryns.dat");
  auto back = prepared(16);
  const std::string first = sys::joinPath(back->PDFWorkingDirectory, "Temp001.pdf");
  const std::string second = sys::joinPath(back->PDFWorkingDirectory, "Temp002.pdf");
  // Runs in the engine's pauses: once the second part is written, the first
  // goes. It looks again at each pass of the queue until then, or until the
  // conversion has ended.
  auto look = std::make_shared<std::function<void()>>();
  auto converting = std::make_shared<bool>(true);
  *look = [look, converting, first, second] {
    if (!*converting) return;
    if (sys::fileExists(second)) {
      sys::deleteFile(first);
      return;
    }
    rt::Apartment::current()->post(*look);
  };
  rt::Apartment::current()->post(*look);
  const rt::Error e = errorOf([&] { back->CreatePDFFile(); });
  *converting = false;
  *look = nullptr;  // lets the look go
  EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040202u));
  EXPECT_EQ(e.description(), "Incorrect Number of Files to Process");
  EXPECT_FALSE(sys::fileExists(log)) << "the merge program ran";
  EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));
}

TEST_F(ClsQORPdfBackTest, ALeftOverPartFileStopsTheSecondGroup) {
  auto back = prepared(16);
  sys::writeFile(sys::joinPath(back->PDFWorkingDirectory, "Temp002.pdf"), "left over");
  rt::Error e = errorOf([&] { back->CreatePDFFile(); });
  EXPECT_EQ(e.number(), code::PartFileExists);
  EXPECT_EQ(e.source(), "clsQORPdfBack.ConvertALLFilesInGroupsOf15");
}

TEST_F(ClsQORPdfBackTest, MergeFailuresGiveTheirCodesAndTheCurrentFolderIsRestored) {
  struct Case {
    const char* program;  // the merge program's script; empty: a semaphore file refuses the run
    int32_t number;
    const char* description;
  };
  const Case cases[] = {
      {"exit 0", code::AnswerMissing, "1010"},
      {"printf '\"n\",1\\r\\n' > topryns.dat", static_cast<int32_t>(0x80040201u),
       "PDF Toolkit Load Error in Stitch.exe"},
      {"printf '\"n\",3\\r\\n' > topryns.dat", code::StitchFile1, "File1 Could Not Be Read in Stitch.exe"},
      {"printf '\"n\",4\\r\\n' > topryns.dat", static_cast<int32_t>(0x80040204u),
       "File2 Could Not Be Read in Stitch.exe"},
      {"printf '\"n\",8\\r\\n' > topryns.dat", static_cast<int32_t>(0x80040208u),
       "PDF Toolkit General Failure in Stitch.exe"},
      {"printf '\"n\",9\\r\\n' > topryns.dat", static_cast<int32_t>(0x80040209u),
       "PDF Toolkit Couldn't Be Initialized in Stitch.exe"},
      {"printf '\"n\",7\\r\\n' > topryns.dat", code::StitchUnknown, "Unknown Error in Stitch.exe"},
      {"", code::SemaphorePresent, "File2 Could Not Be Read in Stitch.exe"},
  };
  const std::string before = sys::currentFolder();
  for (const Case& c : cases) {
    fakeMergeProgram(*c.program ? c.program : "exit 0");
    auto back = prepared(16);
    if (!*c.program) sys::writeFile(sys::joinPath(back->PDFWorkingDirectory, "sema4"), "");
    rt::Error e = errorOf([&] { back->CreatePDFFile(); });
    EXPECT_EQ(e.number(), c.number) << c.program;
    EXPECT_EQ(e.source(), "clsQORPdfBack.PrynsPDF");
    EXPECT_EQ(e.description(), c.description);
    EXPECT_EQ(sys::currentFolder(), before);
    EXPECT_FALSE(sys::folderExists(back->PDFWorkingDirectory));
  }
}

TEST_F(ClsQORPdfBackTest, PartsAreMergedPairwiseInRounds) {
  // The stand-in records each request and answers success; five parts take the
  // merges (1, 2), (3, 4), (1, 3), (1, 5).
  const std::string log = sys::joinPath(fake_.path, "requests.log");
  fakeMergeProgram("cut -c1-24 tostitch.dat >> '" + log + "'\nprintf '\"ok\",0\\r\\n' > topryns.dat");
  auto back = prepared(61);
  back->CreatePDFFile();
  EXPECT_EQ(sys::readFile(log),
            "temp001.pdf temp002.pdf \ntemp003.pdf temp004.pdf \ntemp001.pdf temp003.pdf \n"
            "temp001.pdf temp005.pdf \n");
  EXPECT_TRUE(sys::fileExists(back->PDFFileSpec));
  // The status window showed the progress and was unloaded after the merge.
  EXPECT_FALSE(frmPDFStatus::instance().isShown());
  EXPECT_EQ(frmPDFStatus::instance().Label1.Caption(), "Combining Temporary Files...");
  EXPECT_EQ(frmPDFStatus::instance().label3.Caption(), "4 of 4");
}

}  // namespace
}  // namespace pdfserv

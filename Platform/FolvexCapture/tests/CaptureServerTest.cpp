// The conversion server object, created by program identifier through the class
// registry and called late by member name, as the local engine calls it.
#include "Platform/FolvexCapture/CaptureServer.h"

#include <gtest/gtest.h>

#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/FolvexCapture/ServerCodes.h"
#include "Platform/FolvexCapture/ServerFaults.h"
#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/Imaging/tests/DamagedTiff.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace folvex {
namespace {

class CaptureServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = sys::createWorkingFolder("folvex");
    in_ = sys::joinPath(work_, "in");
    out_ = sys::joinPath(work_, "out");
    sys::createFolder(in_);
    sys::createFolder(out_);
    sys::writeFile(sys::joinPath(in_, "1.tif"), samples::tiff(3, samples::TiffCoding::Group4));
    sys::writeFile(sys::joinPath(in_, "2.jpg"), samples::jpeg());
    server_ = rt::CreateObject(kProgIdCaptureServer);
  }
  void TearDown() override {
    clearServerFaults();
    stopServerJournal();
    setServerInstalled(true);
  }

  int32_t call(const std::string& member, std::vector<rt::Variant> args = {}) {
    return rt::CLng(rt::callMethod(server_.get(), member, std::move(args)));
  }
  void put(const std::string& member, const rt::Variant& v) { rt::setProperty(server_.get(), member, v); }
  // A by-reference text argument, as the engine passes paths and header values.
  int32_t callByRef(const std::string& member, std::string text, std::vector<rt::Variant> more = {}) {
    rt::Variant value(text);
    std::vector<rt::Variant> args{rt::Variant::byRef(value)};
    for (auto& m : more) args.push_back(m);
    return call(member, args);
  }

  // The engine's set-up of a job and a document named `base` in the output folder.
  void startDocument(const std::string& base = "Temp") {
    ASSERT_EQ(call("ResetJobInfo"), code::Success);
    call("EnableErrorReport", {false});
    call("EnableReportLogging", {true});
    put("bGraphicFbk", true);
    put("orientOpts", int32_t{1 | 8});
    put("languageID", int32_t{1});
    put("outputFormats", "2");
    put("TempPath", work_);
    put("performPref", int32_t{4});
    put("suspectPrefs", int32_t{3});
    put("suspectConfThreshold", int32_t{80});
    ASSERT_EQ(call("StartJob"), code::Success);
    put("sOutBaseName", base);
    put("sOutPath", out_);
    put("sInPath", in_);
    put("sInputFbk", "");
    put("sOutputFbk", "");
    put("totalImageCnt", int16_t{2});
    put("bAppendPgs", true);
    ASSERT_EQ(call("StartDoc"), code::Success);
    put("Visible", true);
  }

  std::string work_, in_, out_;
  rt::Ref<rt::Object> server_;
};

TEST_F(CaptureServerTest, AMultiPageTiffAndAJpegBecomeOnePdfWithItsInformation) {
  startDocument("Doc");
  int32_t hwnd = 0;
  rt::Variant handle(hwnd);
  EXPECT_EQ(call("SetParentWindowHandle", {rt::Variant::byRef(handle)}), code::Success);
  EXPECT_EQ(callByRef("SetPDFInfo", "Ann Author", {int32_t{info_field::Author}}), code::Success);
  EXPECT_EQ(callByRef("SetPDFInfo", "The Title", {int32_t{info_field::Title}}), code::Success);
  EXPECT_EQ(callByRef("SetPDFInfo", "", {int32_t{info_field::Subject}}), code::Success);
  EXPECT_EQ(callByRef("SetPDFInfo", "alpha beta", {int32_t{info_field::Keywords}}), code::Success);
  EXPECT_EQ(callByRef("ProcessFile", sys::joinPath(in_, "1.tif")), code::Success);
  EXPECT_EQ(callByRef("ProcessFile", "2.jpg"), code::Success);  // a relative path lies in sInPath
  EXPECT_EQ(call("FinishDoc"), code::Success);
  EXPECT_EQ(call("EndJob"), code::Success);
  EXPECT_EQ(call("Quit"), code::Success);

  std::string path = out_ + "/Doc.pdf";
  ASSERT_TRUE(sys::fileExists(path));
  test::PdfFacts facts;
  ASSERT_TRUE(test::checkStructure(sys::readFile(path), &facts));
  EXPECT_EQ(facts.pages, 4);
  EXPECT_EQ(facts.info["Author"], "Ann Author");
  EXPECT_EQ(facts.info["Title"], "The Title");
  EXPECT_EQ(facts.info["Keywords"], "alpha beta");
  EXPECT_EQ(facts.info.count("Subject"), 0u);

  FOLVEX_REQUIRE_TOOL("qpdf");
  EXPECT_TRUE(test::qpdfAccepts(path));
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  auto info = test::pdfInfo(path);
  EXPECT_EQ(info["Pages"], "4");
  EXPECT_EQ(info["Author"], "Ann Author");
  EXPECT_EQ(info["Title"], "The Title");
  EXPECT_EQ(info["Keywords"], "alpha beta");
}

TEST_F(CaptureServerTest, TheObjectAnswersByProgIdWithItsProperties) {
  EXPECT_EQ(server_->typeName(), "Server");
  put("sOutPath", "/some/folder");
  EXPECT_EQ(rt::CStr(rt::getProperty(server_.get(), "sOutPath")), "/some/folder");
  EXPECT_EQ(rt::CStr(rt::callMethod(server_.get(), "GetErrorString", {int32_t{code::FileNotFound}})),
            "The image file was not found.");
  EXPECT_EQ(rt::CStr(rt::callMethod(server_.get(), "GetErrorString", {int32_t{9103}})), "Conversion server error 9103.");
  EXPECT_EQ(rt::CStr(rt::callMethod(server_.get(), "GetErrorString", {int32_t{42}})), "Unknown error code 42.");
  try {
    call("NoSuchMember");
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::NoSuchMember);
  }
}

TEST_F(CaptureServerTest, JobOptionsOutOfRangeFailStartJob) {
  struct Case {
    const char* member;
    rt::Variant value;
    int32_t code;
  } cases[] = {
      {"suspectConfThreshold", int32_t{101}, code::ThresholdRange},
      {"suspectConfThreshold", int32_t{-1}, code::ThresholdRange},
      {"outputFormats", "4", code::BadParam},
      {"orientOpts", int32_t{16}, code::BadParam},
      {"suspectPrefs", int32_t{32}, code::BadParam},
  };
  for (const Case& c : cases) {
    call("ResetJobInfo");
    put(c.member, c.value);
    EXPECT_EQ(call("StartJob"), c.code) << c.member;
  }
  call("ResetJobInfo");
  EXPECT_EQ(call("StartJob"), code::Success);  // the defaults are valid
  EXPECT_EQ(call("StartJob"), code::Busy);
}

TEST_F(CaptureServerTest, CallsOutOfOrderFail) {
  EXPECT_EQ(call("StartDoc"), code::NoJob);
  EXPECT_EQ(call("EndJob"), code::NoJob);
  EXPECT_EQ(callByRef("ProcessFile", "2.jpg"), code::NoDoc);
  EXPECT_EQ(call("FinishDoc"), code::NoDoc);
  startDocument();
  EXPECT_EQ(call("StartDoc"), code::DocOpen);
  EXPECT_EQ(call("EndJob"), code::DocOpen);
  EXPECT_EQ(call("FinishDoc"), code::NoImage);
  EXPECT_EQ(callByRef("SetPDFInfo", "x", {int32_t{5}}), code::BadParam);
  // Quit ends the job and drops the document unwritten.
  EXPECT_EQ(callByRef("ProcessFile", "2.jpg"), code::Success);
  EXPECT_EQ(call("Quit"), code::Success);
  EXPECT_EQ(call("FinishDoc"), code::NoDoc);
  EXPECT_FALSE(sys::fileExists(out_ + "/Temp.pdf"));
}

TEST_F(CaptureServerTest, StartDocChecksTheOutputNameAndFolders) {
  struct Case {
    const char* member;
    std::string value;
    int32_t code;
  } cases[] = {
      {"sOutBaseName", "", code::NeedBaseName},
      {"sOutBaseName", "../escape", code::NeedBaseName},
      {"sOutBaseName", "..", code::NeedBaseName},
      {"sOutPath", "/no/such/folder", code::OutPath},
      {"sInPath", "/no/such/folder", code::InPath},
  };
  for (const Case& c : cases) {
    call("Quit");
    startDocument();
    call("Quit");
    ASSERT_EQ(call("StartJob"), code::Success);
    put(c.member, c.value);
    EXPECT_EQ(call("StartDoc"), c.code) << c.member << "=" << c.value;
    put("sOutBaseName", "Temp");
    put("sOutPath", out_);
    put("sInPath", in_);
  }
}

TEST_F(CaptureServerTest, ProcessFileReportsMissingDamagedAndUnknownFiles) {
  sys::writeFile(sys::joinPath(in_, "notes.txt"), "not an image");
  std::string jpeg = samples::jpeg();
  sys::writeFile(sys::joinPath(in_, "broken.jpg"), jpeg.substr(0, jpeg.size() / 2));
  startDocument();
  EXPECT_EQ(callByRef("ProcessFile", "missing.tif"), code::FileNotFound);
  EXPECT_EQ(callByRef("ProcessFile", "notes.txt"), code::BadFileType);
  EXPECT_EQ(callByRef("ProcessFile", "broken.jpg"), code::FileCorrupt);
  // TIFF files cut short: five pages whose directory chain runs past the end, a
  // Group 4 strip cut to a third. No page of either is taken.
  sys::writeFile(sys::joinPath(in_, "half.tif"), img::test::fivePagesCutTo(0.5));
  sys::writeFile(sys::joinPath(in_, "third.tif"), img::test::letterPageCutToAThird());
  EXPECT_EQ(callByRef("ProcessFile", "half.tif"), 9065);
  EXPECT_EQ(callByRef("ProcessFile", "third.tif"), 9065);
  EXPECT_EQ(call("FinishDoc"), code::NoImage);  // failed files added no page
}

TEST_F(CaptureServerTest, FinishDocReportsAFullDiskAndARefusedFolderAndKeepsTheDocumentOpen) {
  startDocument();
  ASSERT_EQ(callByRef("ProcessFile", "2.jpg"), code::Success);
  {
    sys::ScopedFault full(sys::Fault::DiskFull, out_);
    EXPECT_EQ(call("FinishDoc"), code::DiskSpace);
  }
  {
    sys::ScopedFault readOnly(sys::Fault::ReadOnlyFolder, out_);
    EXPECT_EQ(call("FinishDoc"), code::WriteAccess);
  }
  put("sOutBaseName", "a/b");
  EXPECT_EQ(call("FinishDoc"), code::NeedBaseName);
  put("sOutBaseName", "Temp");
  EXPECT_EQ(call("FinishDoc"), code::Success);
  EXPECT_TRUE(sys::fileExists(out_ + "/Temp.pdf"));
}

TEST_F(CaptureServerTest, InjectedFaultsFailTheChosenCall) {
  startDocument();
  // The second ProcessFile returns the injected code; the others succeed.
  injectServerFault("processfile", 9016, 1);
  EXPECT_EQ(callByRef("ProcessFile", "2.jpg"), code::Success);
  EXPECT_EQ(callByRef("ProcessFile", "2.jpg"), 9016);
  EXPECT_EQ(rt::CStr(rt::callMethod(server_.get(), "GetErrorString", {int32_t{9016}})),
            "A file could not be read or written.");
  clearServerFaults();

  // Members without a result raise the code with the server's message.
  injectServerFault("SetPDFInfo", 9019);
  EXPECT_EQ(callByRef("SetPDFInfo", "x", {int32_t{1}}), 9019);
  injectServerFault("sOutPath", 9041);
  try {
    put("sOutPath", out_);
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 9041);
    EXPECT_EQ(e.source(), kServerSource);
    EXPECT_EQ(e.description(), "The output folder does not exist.");
  }
  clearServerFaults();

  for (const char* member : {"ResetJobInfo", "StartJob", "StartDoc", "FinishDoc", "EndJob", "Quit", "EnableErrorReport"}) {
    ScopedServerFault fault(member, 9500);
    EXPECT_EQ(call(member, member == std::string("EnableErrorReport") ? std::vector<rt::Variant>{false}
                                                                       : std::vector<rt::Variant>{}),
              9500)
        << member;
  }
}

TEST_F(CaptureServerTest, CreationFailsWhereTheServerIsNotInstalled) {
  setServerInstalled(false);
  try {
    rt::CreateObject(kProgIdCaptureServer);
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::CannotCreateObject);
  }
  setServerInstalled(true);
  EXPECT_TRUE(rt::CreateObject(kProgIdCaptureServer));
}

TEST_F(CaptureServerTest, TheJournalKeepsTheCallsInOrder) {
  startServerJournal();
  put("sOutBaseName", "Doc");
  callByRef("SetPDFInfo", " ", {int32_t{1}});
  call("StartJob");
  EXPECT_EQ(serverJournal(), (std::vector<std::string>{"sOutBaseName=Doc", "SetPDFInfo( , 1)", "StartJob()"}));
}

}  // namespace
}  // namespace folvex

// The demo's road on a small batch: both engines, the PDFs read back by qpdf and
// pdfinfo, with the window layer started and the process under the C locale and the
// locales people run it in (a decimal comma, a Turkish 'i'); and a hub job that ends
// with errors reaching the batch runner's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Platform/FolvexCapture/tests/PdfCheck.h"
#include "Platform/FormsQt/View.h"
#include "Platform/Imaging/TiffMemory.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/tests/ProcessLocale.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Tools/QorDemo/DemoRoad.h"
#include "Tools/QorDemo/PdfFacts.h"

namespace demo {
namespace {

// The compressed data of every page of a TIFF, one strip a page as the samples are written.
std::vector<std::string> tiffStrips(const std::string& bytes) {
  img::TiffBuffer buffer{bytes};
  img::TiffHandle tif = img::openTiff(&buffer, "r");
  std::vector<std::string> strips;
  do {
    EXPECT_EQ(TIFFNumberOfStrips(tif.get()), 1u);
    std::string strip(static_cast<size_t>(TIFFRawStripSize(tif.get(), 0)), '\0');
    TIFFReadRawStrip(tif.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    strips.push_back(strip);
  } while (TIFFReadDirectory(tif.get()));
  return strips;
}

class DemoRoadTest : public ::testing::Test {
 protected:
  DemoRoadTest() {
    options.workFolder = sys::createWorkingFolder("road");
    options.samplesFolder = QOR_SAMPLE_PAGES;
    options.hubServer = QORHUBSERVER_PATH;
    options.documents = 1;
    options.pagesPerDocument = 5;
    options.runnerLog = [this](const std::string& line) { runnerLog.push_back(line); };
  }
  ~DemoRoadTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(options.workFolder, ignored);
  }
  std::string sample(const std::string& name) { return sys::readFile(sys::joinPath(QOR_SAMPLE_PAGES, name), 1 << 24); }

  // The real clock: the hub server is a process of its own.
  sys::ScopedClock realClock{std::make_shared<sys::RealClock>()};
  RoadOptions options;
  std::vector<std::string> runnerLog;
};

class DemoRoadLocaleTest : public DemoRoadTest, public ::testing::WithParamInterface<const char*> {
 protected:
  formsqt::View view;
};

TEST_P(DemoRoadLocaleTest, BothEnginesWriteLetterPagesWithTheScannedDataUnchangedAndTheLinkedInfoFields) {
  FOLVEX_REQUIRE_TOOL("qpdf");
  FOLVEX_REQUIRE_TOOL("pdfinfo");
  rt::test::ProcessLocale locale(GetParam());
  ASSERT_TRUE(locale.active());
  const RoadResult road = runDemoRoad(options);
  // The document's pages are the samples 01 to 05: two invoices, the photo (made
  // bilevel by the export to Group 4 TIFF), the delivery note and the statement's
  // three pages.
  ASSERT_EQ(road.pdfs.size(), 2u);
  std::vector<std::string> scanned;
  for (const char* name : {"01-invoice.tif", "02-invoice.tif", "04-delivery-note.tif", "05-statement.tif"}) {
    for (const std::string& strip : tiffStrips(sample(name))) scanned.push_back(strip);
  }
  ASSERT_EQ(scanned.size(), 6u);
  for (size_t i = 0; i < road.pdfs.size(); ++i) {
    const ReleasedPdf& pdf = road.pdfs[i];
    SCOPED_TRACE(pdf.path);
    EXPECT_EQ(pdf.engine, i == 0 ? 2 : 3);
    EXPECT_TRUE(folvex::test::qpdfAccepts(pdf.path));
    std::map<std::string, std::string> info = folvex::test::pdfInfo(pdf.path);
    EXPECT_EQ(info["Pages"], "7");
    // 2550 x 3300 pixels at 300 dpi.
    EXPECT_EQ(info["Page size"], "612 x 792 pts (letter)");
    EXPECT_EQ(info["Title"], road.batchName);
    EXPECT_EQ(info["Author"], "Harbor Lane Office Supplies");
    EXPECT_EQ(info["Subject"], "Sample release of the PDF pack");
    EXPECT_EQ(info["Keywords"], "1");
    const std::string bytes = sys::readFile(pdf.path, 1 << 26);
    for (const std::string& s : scanned) EXPECT_NE(bytes.find(s), std::string::npos) << "Group 4 data";
    // What the demo prints of it.
    const PdfFacts facts = pdfFacts(pdf.path);
    EXPECT_EQ(facts.pages, 7);
    EXPECT_EQ(facts.widthInches, 8.5);
    EXPECT_EQ(facts.heightInches, 11.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, DemoRoadLocaleTest, ::testing::Values("C", "de_DE.UTF-8", "tr_TR.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 5);
                         });

TEST_F(DemoRoadTest, AHubJobEndingWithErrorsReportsTheHubsErrorTextToTheRunnersLog) {
  options.documents = 1;
  options.hubOutcome = {"--outcome", "errors", "--error", "Page 2 could not be read"};
  std::string raised = "nothing raised";
  try {
    runDemoRoad(options);
  } catch (const rt::Error& e) {
    raised = e.description();
  }
  EXPECT_EQ(raised, "RunReleaseScript returned 13");
  bool reported = false;
  for (const std::string& line : runnerLog) reported |= line.find("Page 2 could not be read") != std::string::npos;
  EXPECT_TRUE(reported) << "the runner's log does not show the hub's error text";
}

}  // namespace
}  // namespace demo

// The demo road. Everything it makes lies in its work folder; the capture
// database's user gets a password made for the run, which is never shown.
#include "Tools/QorDemo/DemoRoad.h"

#include <algorithm>
#include <memory>
#include <random>

#include "Common/QORPDFLib/PdfSettingsProperties.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/ReleaseLinkSourceType.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Samples/PdfReleaseScript/clsSamplePdfScript.h"
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace demo {
namespace {

// The seed stores the batch class under this name and the wrapper later selects it by the same
// name, so both must use this constant.
constexpr const char* kBatchClass = "Sample Invoices";
constexpr const char* kDocClass = "Invoice";
constexpr const char* kWorkflow = "SAMPLE";
// Seeded as a user of the database and then used, with the run's password, to create the wrapper.
constexpr const char* kUser = "demo";

// Draws 24 characters from the ten digits and 26 small letters; the remainder is 0 to 35, so 10
// picks "a".
std::string runPassword() {
  std::random_device random;
  std::string password;
  for (int i = 0; i < 24; ++i) password += "0123456789abcdefghijklmnopqrstuvwxyz"[random() % 36];
  return password;
}

// The hub server process, stopped (through its stop file) however the road ends.
class HubServerProcess {
 public:
  // The outcome arguments go last, and an empty list adds nothing to the command line. If the
  // start raises, the destructor does not run, so `process_` is set whenever a stop is attempted.
  HubServerProcess(const std::string& program, const std::string& hub, const std::vector<std::string>& outcome)
      : stopFile_(sys::joinPath(hub, "stop")) {
    std::vector<std::string> argv = {program, hub, "--stop-file", stopFile_, "--poll-ms", "100"};
    argv.insert(argv.end(), outcome.begin(), outcome.end());
    process_ = sys::Process::start(argv);
  }
  // Asks for a stop by creating the stop file, gives the process 30 seconds to end and kills it
  // after that. If writing the file or waiting raises, it is killed at once; the exception must
  // not leave the destructor, which may be running while another one unwinds the road.
  ~HubServerProcess() {
    try {
      sys::writeFile(stopFile_, "");
      if (!process_->wait(30000)) process_->kill();
    } catch (...) {
      process_->kill();
    }
  }

 private:
  std::string stopFile_;
  std::shared_ptr<sys::Process> process_;
};

// Runs a program to its end. Taking more than 60 seconds counts as a failure just like a nonzero
// exit code, and the exit code is only asked for once the wait has succeeded.
void runOrRaise(const std::vector<std::string>& argv) {
  const std::shared_ptr<sys::Process> p = sys::Process::start(argv);
  if (!p->wait(60000) || p->exitCode() != 0) rt::raise(rt::err::InvalidCall, "qordemo", argv[0] + " failed");
}

// Takes names that end in lower-case ".pdf" with at least one character before it. Sorting the
// full paths makes the result independent of the order in which the folder is listed.
std::vector<std::string> pdfsIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const sys::DirEntry& e : sys::listFolder(folder)) {
    if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".pdf") out.push_back(sys::joinPath(folder, e.name));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The steps build on each other: the seeded database is what the wrapper opens, the batch made
// through the wrapper is released twice, and the release setup is changed to engine 3 between the
// two releases. Each engine writes to its own folder, which is how the PDFs are told apart in the
// result.
RoadResult runDemoRoad(const RoadOptions& o) {
  RoadResult result;
  result.databasePath = sys::joinPath(o.workFolder, "capture.db");
  result.hubFolder = sys::joinPath(o.workFolder, "hub");
  const std::string localOut = sys::joinPath(o.workFolder, "engine2");
  sys::createFolders(localOut);
  // The capture product's installation: where its merge program lies.
  stitch::registerProgramFolder(stitch::runningProgramFolder());

  // 1. A fresh capture database: a batch class whose document class releases
  //    through the sample script with the local engine; the PDF's info fields
  //    come from its links.
  const std::string password = runPassword();
  {
    // The block ends the seed's life before the wrapper is created on the same database file.
    orvane::CaptureDbSeed seed(result.databasePath);
    seed.addUser(kUser, password);
    seed.addBatchClass({kBatchClass, "Invoices released as PDF", {{kDocClass, {"Invoice Form"}, {"Vendor"}}}, {}, {1, 7}});
    // The links below take their values from "Batch Name" and "Document Number", so those two
    // names must match here and there.
    for (const char* v : {"Batch ID", "Batch Name", "Document Number", "Page Count"}) seed.addCaptureValue(v);
    seed.addImageType("TIFF Group 4", 6);
    seed.addImageType("JPEG", 14);
    orvane::SeedReleaseScript script{samplepdf::kScriptName};
    script.progId = samplepdf::kProgIdSamplePdfScript;
    seed.addReleaseScript(script);
    seed.addReleaseSetup({kBatchClass, kDocClass, samplepdf::kScriptName, "", localOut,
                          pdfserv::pdfSettingsProperties([](pdfserv::_clsQORPdfFront& s) {
                            s.put_DrumethVersion("2");
                            // The version is chosen before the defaults are restored, the same
                            // order as for engine 3 below.
                            s.RestoreDefaults();
                          }),
                          {{"Batch Name", orvane::VRK_REL_VARIABLE, pdfserv::kTitleHeaderLink},
                           {kSampleAuthor, orvane::VRK_REL_TEXTCONSTANT, pdfserv::kAuthorHeaderLink},
                           {kSampleSubject, orvane::VRK_REL_TEXTCONSTANT, pdfserv::kSubjectHeaderLink},
                           {"Document Number", orvane::VRK_REL_VARIABLE, pdfserv::kKeywordsHeaderLink}}});
  }
  o.progress("Capture database seeded: batch class \"" + std::string(kBatchClass) + "\" releases through \"" +
             samplepdf::kScriptName + "\"");

  // 2. The batch runner's way in: a sample batch from the sample pages, moved to release.
  rt::Ref<zud::clsOrvaneWrapper> wrapper = zud::clsOrvaneWrapper::create({kUser, password}, result.databasePath);
  // The log handler holds `engine` and `released` by reference, so setting them anew before the
  // second release changes what it reports.
  int engine = 2;
  int released = 0;
  const std::string& runningScript = zud::loadText(zud::text::RunningScript);
  wrapper->Log.connect([&](const std::string& line) {
    o.runnerLog(line);
    // The log line that equals this text marks the start of a document, so counting it numbers the
    // documents: with three of them the first gives "engine 2: releasing document 1 of 3".
    if (line == runningScript) {
      o.progress("  engine " + std::to_string(engine) + ": releasing document " + std::to_string(++released) + " of " +
                 std::to_string(o.documents));
    }
  });
  // The image folder and the batch class are set before the batch is created from them.
  wrapper->ImagesPath = o.samplesFolder;
  wrapper->SetActiveBatchDef(kBatchClass);
  result.batchName = wrapper->CreateNewScanBatch(o.documents, o.pagesPerDocument);
  wrapper->MoveToRelease(result.batchName);
  o.progress("Batch \"" + result.batchName + "\": " + std::to_string(o.documents) + " documents of " +
             std::to_string(o.pagesPerDocument) + " sample pages, moved to release");

  // 3. Engine version 2: the conversion server and the merge program. The batch
  //    stays for the second release.
  wrapper->ReleaseBatch(true);
  // Collected before the setup is switched, and labelled with the engine that wrote them.
  for (const std::string& pdf : pdfsIn(localOut)) result.pdfs.push_back({2, pdf});

  // 4. Engine version 3: a fresh hub served by its own process; the release waits
  //    for each job through the hub's Notifier.
  runOrRaise({o.hubServer, result.hubFolder, "--create-workflow", kWorkflow});
  const std::string workflowFolder = sys::joinPath(result.hubFolder, std::string("WORKFLOWS/") + kWorkflow);
  // Used both as the output folder in the settings and as the place where the PDFs are collected
  // after the release.
  const std::string hubOut = sys::joinPath(workflowFolder, "OUT");
  {
    // Rewrites the stored release setup of the class for the hub; the batch itself is not made
    // again.
    auto setup = wrapper->CreateSetupDataObject();
    auto settings = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
    settings->put_DrumethVersion("3");
    settings->RestoreDefaults();
    settings->put_Enabled(true);
    settings->put_WorkgroupHub(result.hubFolder);
    settings->put_Workflow(kWorkflow);
    settings->put_WatchedFolder(sys::joinPath(workflowFolder, "IN"));
    settings->put_OutputFolder(hubOut);
    settings->put_OutputMachine(sys::computerName());
    settings->put_InputImageType(995);
    settings->put_WaitForPDFStatus(true);
    // The settings go into the setup's custom properties first and the commit follows, so it
    // covers them; the second release depends on both.
    settings->SetupSave(setup->CustomProperties().get(), nullptr);
    setup->Commit();
  }
  {
    // The server lives exactly as long as this block. It starts after the setup is committed, and
    // leaving the block stops it, also when the release raises.
    HubServerProcess server(o.hubServer, result.hubFolder, o.hubOutcome);
    o.progress("Hub server started on " + result.hubFolder);
    engine = 3;
    // The count starts again at 1 for the second pass over the same documents.
    released = 0;
    // The last release, so the batch need not stay this time.
    wrapper->ReleaseBatch(false);
  }
  o.progress("Hub server stopped");
  // Read after the release has returned and the server's destructor has finished.
  for (const std::string& pdf : pdfsIn(hubOut)) result.pdfs.push_back({3, pdf});
  return result;
}

}  // namespace demo

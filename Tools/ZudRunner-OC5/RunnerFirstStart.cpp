#include "Tools/ZudRunner-OC5/RunnerFirstStart.h"

#include "Common/QORPDFLib/PdfSettingsProperties.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Tools/ZudRunner-OC5/RunnerWindows.h"

namespace zud {
namespace {

constexpr const char* kProgIdLoginDialog = "QorLib4.clsQORLogin";
constexpr const char* kProgIdSamplePdfScript = "SamplePdfScript.PdfRelease";
constexpr int16_t kLoginOK = 1;

}  // namespace

void addSampleContent(const std::string& databasePath) {
  orvane::CaptureDbSeed seed(databasePath);
  addSampleContent(seed, databasePath);
}

void addSampleContent(orvane::CaptureDbSeed& seed, const std::string& databasePath) {
  orvane::SeedBatchClass sample;
  sample.name = "Sample Documents";
  sample.description = "Sample batches made from the runner's sample pages";
  sample.docClasses = {{"Invoices", {"Invoice Form", "Credit Note"}, {"Vendor", "Amount"}},
                       {"Letters", {"Letter"}, {"Sender"}}};
  sample.batchFields = {"Region"};
  sample.queues = {1, 7};
  seed.addBatchClass(sample);
  // "PDF Release" is the pack's sample PDF release script.
  seed.addReleaseScript({"PDF Release", 1, "4.0", "4.0", true, true, kProgIdSamplePdfScript});
  seed.addReleaseScript({"Text Release"});
  for (const char* v : {"Batch ID", "Batch Name", "Document Count"}) seed.addCaptureValue(v);
  seed.addImageType("TIFF Group 4", 6);
  seed.addImageType("JPEG", 14);
  // Without settings the script would release nothing: PDF release is off by default.
  const std::string released = sampleReleaseFolder(databasePath);
  try {
    sys::createFolders(released);
  } catch (const rt::Error& e) {
    rt::raise(e.number(), e.source(), "Cannot make the release folder " + released + ": " + e.description());
  }
  // PDF release on through the local engine (2) with its default settings.
  const auto pdf = pdfserv::pdfSettingsProperties([](pdfserv::_clsQORPdfFront& s) {
    s.put_DrumethVersion("2");
    s.RestoreDefaults();
  });
  seed.addReleaseSetup({"Sample Documents", "Invoices", "PDF Release", "", released, pdf, {}});
  seed.addReleaseSetup({"Sample Documents", "Letters", "PDF Release", "Letters", released, pdf, {}});
}

std::string sampleReleaseFolder(const std::string& databasePath) {
  return sys::joinPath(sys::parentFolder(databasePath), "released");
}

bool offerNewDatabase(const std::string& databasePath, std::optional<LoginCredentials>& administrator) {
  // A folder at the path is said at once: no question, nothing made beside it.
  if (orvane::CaptureDb::exists(databasePath)) return true;
  // What a start killed while making the database left goes now, whatever the answer.
  orvane::CaptureDb::removeLeftovers(databasePath);
  const std::string question = "The capture database " + databasePath +
                               " does not exist yet.\r\n\r\nCreate it with sample batch classes and release "
                               "scripts? You then choose the administrator's user name and password.";
  if (sys::dialogs().messageBox(question, sys::mb::YesNo | sys::mb::Question, kFileDescription) != sys::mb::Yes) {
    return false;
  }
  rt::Ref<rt::Object> dialog = rt::CreateObject(kProgIdLoginDialog);
  rt::setProperty(dialog.get(), "Title", rt::Variant(std::string("New capture database: administrator")));
  rt::setProperty(dialog.get(), "PassSaveVisible", rt::Variant(false));
  for (;;) {
    if (rt::CInt(rt::callMethod(dialog.get(), "Login")) != kLoginOK) return false;
    const std::string user = rt::CStr(rt::getProperty(dialog.get(), "Username"));
    const std::string password = rt::CStr(rt::getProperty(dialog.get(), "Password"));
    if (!user.empty() && !password.empty()) {
      // Whole or not at all: a failure leaves no database that a later start would take.
      try {
        orvane::CaptureDb::createNew(databasePath, [&](orvane::CaptureDb& db) {
          orvane::CaptureDbSeed seed(db);
          seed.addUser(user, password);
          addSampleContent(seed, databasePath);
        });
      } catch (const rt::Error& e) {
        rt::raise(e.number(), e.source(),
                  "The capture database " + databasePath + " was not created. " + e.description());
      }
      administrator = LoginCredentials{user, password};
      return true;
    }
    rt::setProperty(dialog.get(), "Status", rt::Variant(std::string("Enter a user name and a password.")));
  }
}

}  // namespace zud

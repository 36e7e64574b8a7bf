// The demo's third part: one document of a sample batch released to a PDF. The
// document class's PDF settings are saved into the release data's custom
// properties through the settings object, as the setup panel does; the release
// script then asks the release entry whether PDF release is on and hands it the
// document. Eighteen pages make two conversion jobs, whose part files the merge
// program joins.
#include "Tools/QorDemo/SampleRelease.h"

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Stitch/StitchLocation.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace demo {
namespace {

constexpr int32_t kDocumentId = 4242;
constexpr int kPages = 18;

}  // namespace

void saveLocalEngineSettings(orvane::ReleaseData& data) {
  auto settings = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
  settings->put_DrumethVersion("2");
  settings->RestoreDefaults();
  settings->put_Enabled(true);
  settings->SetupSave(data.CustomProperties().get(), nullptr);
}

void runSampleRelease(std::ostream& out, const std::filesystem::path& workFolder,
                      const std::filesystem::path& pdfFile) {
  // The capture product's installation: where its merge program lies.
  stitch::registerProgramFolder(stitch::runningProgramFolder());

  // The released document: its id, its page images and the values of its links.
  rt::Ref<orvane::ReleaseData> data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
  rt::Ref<orvane::MemoryReleaseData> facts = rt::queryInterface<orvane::MemoryReleaseData>(data);
  facts->put_UniqueDocumentId(kDocumentId);
  facts->put_ImageFilePath(workFolder.string());
  facts->AddValue(pdfserv::kTitleHeaderLink, "Sample invoice 4242");
  for (int page = 1; page <= kPages; ++page) {
    const std::string image = sys::joinPath(workFolder.string(), "page" + std::to_string(page) + ".tif");
    sys::writeFile(image, folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4));
    facts->AddImageFile(image, true);
  }

  // The document class's PDF settings: the local engine, switched on.
  saveLocalEngineSettings(*data);

  auto release = rt::CreateObjectAs<pdfserv::_clsQORPdfRelease>(pdfserv::kProgIdQORPdfRelease);
  out << "Release of document " << kDocumentId << " (" << kPages << " page images):\n";
  out << "  PDF release switched on: " << (release->get_ReleaseEnabled(data.get()) ? "yes" : "no") << "\n";
  const std::string pdf = release->ReleaseImages(data.get(), pdfFile.string());
  out << "  PDF written: " << pdf << " (" << sys::fileSize(pdf) << " bytes)\n";
}

}  // namespace demo

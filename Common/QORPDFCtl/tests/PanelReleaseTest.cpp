// A setup edited through the version-3 panel and released with engine 3: the job
// ticket dropped into the hub carries the texts the panel showed.
#include "Common/QORPDFCtl/tests/PanelFixture.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/System/DialogService.h"

namespace qorpdfctl::testing {
namespace {

TEST(PanelReleaseTest, TheTicketCarriesThePanelsTexts) {
  Hubs hubs;
  const std::string hub = hubs.hub("A", {"Searchable", "PDF Image Only"}, {"MEDICAL.SPL"});
  const std::string watched = sys::joinPath(hub, "WORKFLOWS/Searchable/IN");
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);
  forms::ScriptedUser user;

  auto setup = MemorySetups().open();
  PanelHost host(kProgIdQORPdf3);
  auto panel = rt::queryInterface<_QORPdf3>(rt::Ref<rt::Object>(host.uc));
  user.answerMessageBox(sys::mb::OK);  // a new class: no hub yet
  panel->Init(setup.get());
  host.form->Show();
  panel->put_WorkgroupHub(hub);
  panel->put_WatchedFolder(watched);
  panel->put_PDFOutputFolder(sys::joinPath(hub, "WORKFLOWS/Searchable/OUT"));
  panel->put_PDFInputImageType(995);
  panel->put_PDFWaitForStatus(false);
  auto& content = host.control<forms::ComboBox>("cmbPageContent");
  user.select(content, indexOf(content, "Searchable Image (Exact)"));
  auto& language = host.control<forms::ComboBox>("cmbLanguage");
  user.select(language, indexOf(language, "German"));
  auto& workflow = host.control<forms::ComboBox>("cmbWorkflow");
  user.select(workflow, indexOf(workflow, "Searchable"));
  ASSERT_EQ(panel->Validate(), 0);
  panel->Apply(setup.get());
  setup->Commit();

  // The release data of one document through that setup.
  auto data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
  auto memory = rt::queryInterface<orvane::MemoryReleaseData>(data);
  for (const rt::Variant& v : setup->CustomProperties()->enumerate()) {
    auto p = rt::Ref<orvane::ReleaseCustomProperty>(rt::objectAs<orvane::ReleaseCustomProperty>(v));
    data->CustomProperties()->Add(p->get_Name(), p->get_Value());
  }
  const std::string pages = sys::createWorkingFolder("pages");
  const std::string page = sys::joinPath(pages, "p1.tif");
  sys::writeFile(page, folvex::samples::tiff(1, folvex::samples::TiffCoding::Group4));
  memory->put_UniqueDocumentId(77);
  memory->put_ImageFilePath(pages);
  memory->AddImageFile(page, true);

  auto release = rt::CreateObjectAs<pdfserv::_clsQORPdfRelease>(pdfserv::kProgIdQORPdfRelease);
  release->ReleaseImages(data.get(), std::nullopt);
  const std::string ticket = sys::readFile(sys::joinPath(watched, "OC77.tif.job"));
  for (const char* text : {"Searchable Image (Exact)", "German", "Searchable", "MEDICAL"}) {
    EXPECT_NE(ticket.find(text), std::string::npos) << text << " in\n" << ticket;
  }
}

}  // namespace
}  // namespace qorpdfctl::testing

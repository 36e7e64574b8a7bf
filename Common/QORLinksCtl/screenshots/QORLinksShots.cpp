// The links grid on a host form as a release-setup form shows it: empty as newly
// placed, with twelve links of every kind scrolled to the last ones, its source
// menu popped up under a row, and disabled.
#include "Common/QORLinksCtl/QORLinks.h"
#include "Platform/Forms/Form.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/UserControl.h"
#include "Platform/FormsQt/Screenshot.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace {

struct Host {
  rt::Ref<forms::Form> form = rt::make<forms::Form>();
  forms::UserControl* uc = nullptr;
  rt::Ref<qorlinks::_QORLinks> grid;

  explicit Host(const std::string& caption) {
    form->setCaption(caption);
    form->Move(0, 0, 7050 + 240 + 90, 3255 + 240 + 90 + 19 * 15);
    uc = &forms::siteUserControl(*form, qorlinks::kProgIdQORLinks, "lnkFields");
    uc->Move(120, 120, 7050, 3255);
    grid = rt::queryInterface<qorlinks::_QORLinks>(rt::Ref<rt::Object>(uc));
    grid->put_LinkCaption("Destination");
    grid->put_LinkText("Source");
  }
  ~Host() { forms::Unload(*form); }

  // Twelve links of every kind, from a setup with index fields, batch fields and values.
  void fill() {
    auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
    auto facts = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
    for (const char* f : {"Vendor", "Amount", "Invoice Date"}) facts->AddIndexField(f);
    for (const char* f : {"Region", "Clerk"}) facts->AddBatchField(f);
    for (const char* v : {"Batch ID", "Batch Name", "Document Count"}) facts->AddCaptureValueName(v);
    grid->Init(setup.get());
    struct {
      const char* source;
      int32_t type;
    } rows[] = {{"Vendor", 0},        {"Amount", 0},      {"Invoice Date", 0},   {"Accounts payable", 1},
                {"Batch ID", 2},      {"Region", 3},      {"", 4},               {"Clerk", 3},
                {"Batch Name", 2},    {"", -1},           {"Paid", 1},           {"Document Count", 2}};
    for (const auto& r : rows) grid->Add(r.source, r.type, "", "");
  }
};

}  // namespace

int main(int argc, char** argv) {
  formsqt::startScreenshotView(argc, argv);
  {
    Host empty("Field Links");
    formsqt::saveScreenshot(*empty.form, "QORLinks-empty");
  }
  {
    Host scrolled("Field Links");
    scrolled.fill();
    scrolled.form->Show();
    scrolled.grid->EnsureVisible(10);
    formsqt::saveScreenshot(*scrolled.form, "QORLinks-scrolled");
    formsqt::captureNextPopupMenu("QORLinks-menu");
    scrolled.form->userKey(forms::key::Space);
  }
  {
    Host disabled("Field Links");
    disabled.fill();
    disabled.form->Show();
    disabled.grid->EnsureVisible(1);
    disabled.grid->put_Enabled(false);
    formsqt::saveScreenshot(*disabled.form, "QORLinks-disabled");
  }
  return 0;
}

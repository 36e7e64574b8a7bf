// The links grid on a host form as a release-setup form shows it: empty as newly
// placed, with twelve links of every kind scrolled to the last ones, its source
// menu popped up under a row with each of its submenus open, the index fields of a
// setup with 102 of them in columns, and disabled.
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

  // Twelve links of every kind, from a setup with index fields, batch fields and
  // values (`moreFields` index fields more, "Field 1" on).
  void fill(int moreFields = 0) {
    auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
    auto facts = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
    for (const char* f : {"Vendor", "Amount", "Invoice Date"}) facts->AddIndexField(f);
    for (int i = 1; i <= moreFields; ++i) facts->AddIndexField("Field " + std::to_string(i));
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
    for (auto [submenu, name] : {std::pair{"Index Fields", "QORLinks-menu-index-fields"},
                                 {"Batch Fields", "QORLinks-menu-batch-fields"},
                                 {"Orvane Capture Values", "QORLinks-menu-capture-values"}}) {
      formsqt::captureNextPopupMenu(name, {submenu});
      scrolled.form->userKey(forms::key::Space);
    }
  }
  {
    Host many("Field Links");
    many.fill(99);  // 102 index fields
    many.form->Show();
    many.grid->EnsureVisible(1);
    formsqt::captureNextPopupMenu("QORLinks-menu-long-index-fields", {"Index Fields"});
    many.form->userKey(forms::key::Space);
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

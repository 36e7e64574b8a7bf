// The version-3 panel on a host form: the settings protocol through release setups
// in memory and in the capture database, the validation rules and their focus, the
// "Image Only" rule, change events and the loading flag, the hub lookups on hubs the
// hub server program wrote, the threshold box and the late-bound interface.
#include <algorithm>

#include "Common/QORLinksCtl/QORLinks.h"
#include "Common/QORPDFCtl/TextError.h"
#include "Common/QORPDFCtl/tests/PanelFixture.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/Keys.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/System/DialogService.h"

namespace qorpdfctl::testing {
namespace {

using Strings = std::vector<std::string>;

Strings items(const forms::ComboBox& c) {
  Strings out;
  for (int32_t i = 0; i < c.ListCount(); ++i) out.push_back(c.List(i));
  return out;
}

class Panel3Test : public PanelTest<_QORPdf3> {
 public:
  Panel3Test() : PanelTest(kProgIdQORPdf3) { reset(); }

  // Init on a setup without a stored hub: the lookup of the empty hub is reported.
  void initNew(orvane::ReleaseSetupData& setup) {
    user.answerMessageBox(sys::mb::OK);
    panel->Init(&setup);
    host->form->Show();
  }
  // A panel whose settings pass validation: hub A, a watched and an output folder.
  void makeValid() {
    initNew(*setup);
    panel->put_WorkgroupHub(hubA);
    panel->put_WatchedFolder("/watched");
    panel->put_PDFOutputFolder("/out");
    panel->put_PDFInputImageType(995);
  }

  Hubs hubs;
  std::string hubA = hubs.hub("A", {"PDF Image Only", "Searchable"}, {"MEDICAL.SPL", "LEGAL.SPL"});
};

TEST_F(Panel3Test, ANewDocumentClassShowsTheDefaultsWithoutAChange) {
  // A panel just created already shows the first page content and English (US).
  EXPECT_EQ(combo("cmbPageContent").ListIndex(), 0);
  EXPECT_EQ(combo("cmbLanguage").ListIndex(), 3);
  EXPECT_EQ(combo("cmbLanguage").Text(), "English (US)");
  initNew(*setup);
  ASSERT_EQ(user.requests(forms::ScriptedUser::Request::MessageBox).size(), 1u);
  EXPECT_EQ(combo("cmbPageContent").Text(), "Formatted Text & Graphics");
  EXPECT_EQ(combo("cmbLanguage").Text(), "English (US)");
  EXPECT_EQ(box("txtConfidenceThreshold").Text(), "95");
  for (const char* on : {"chkLowOcrConfidence", "chkLowFontConfidence"}) EXPECT_EQ(check(on).Value(), 1) << on;
  for (const char* off : {"chkWordNotInDictionary", "chkMixedAlphaNumeric", "chkNumericOnly", "chkCreateThumbnails",
                          "chkEmbedFonts", "chkEnableLinks", "chkEnableStructure", "chkAutoPageRotation"}) {
    EXPECT_EQ(check(off).Value(), 0) << off;
  }
  auto g = grid();
  ASSERT_EQ(g->get_LinkCount(), 4);
  const Strings destinations = {"PDF Title Header Link", "PDF Subject Header Link", "PDF Author Header Link",
                                "PDF Keywords Header Link"};
  for (int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g->get_Link(i)->get_Destination(), destinations[i]);
    EXPECT_EQ(g->get_Link(i)->get_SourceType(), -1);
  }
  EXPECT_TRUE(panel->get_PDFWaitForStatus());
  EXPECT_FALSE(panel->get_PDFDeleteHungDoc());
  EXPECT_TRUE(panel->get_Enabled());
  EXPECT_TRUE(host->events.empty());
}

TEST_F(Panel3Test, ApplyWithoutAHubRaisesTheRuleAndStoresNothing) {
  initNew(*setup);
  Raised r = raised([&] { panel->Apply(setup.get()); });
  EXPECT_EQ(r.number, static_cast<int32_t>(0x80040218));
  EXPECT_EQ(r.source, "VrkPDFSetup.Apply");
  EXPECT_EQ(r.description, "You must select an Folvex Capture workgroup.");
  EXPECT_EQ(setup->CustomProperties()->Count(), 0);
}

// Every rule the settings object checks for engine 3: its number, its text and the
// control that takes the focus.
TEST_F(Panel3Test, EveryRuleGivesItsNumberTextAndFocus) {
  struct Case {
    const char* name;
    std::function<void(Panel3Test&)> spoil;
    uint32_t number;
    const char* text;
    const char* focus;
  };
  const Case cases[] = {
      {"threshold", [](Panel3Test& t) { t.box("txtConfidenceThreshold").setText("0"); }, 0x80040203,
       "Invalid Confidence Threshold.  Valid range is 1 - 100 (%).", "txtConfidenceThreshold"},
      {"no hub", [](Panel3Test& t) { t.panel->put_WorkgroupHub(""); }, 0x80040218,
       "You must select an Folvex Capture workgroup.", "txtWorkgroupHub"},
      {"no watched folder", [](Panel3Test& t) { t.panel->put_WatchedFolder(""); }, 0x80040219,
       "You must select an Folvex Capture watched folder.", "txtWatchedFolder"},
      {"no output folder", [](Panel3Test& t) { t.panel->put_PDFOutputFolder(""); }, 0x8004021A,
       "The PDFOutputFolder property has not been set.", "cmbPageContent"},
      {"image only",
       [](Panel3Test& t) {
         t.user.select(t.combo("cmbPageContent"), 3);
         t.user.select(t.combo("cmbWorkflow"), indexOf(t.combo("cmbWorkflow"), "Searchable"));
       },
       0x8004021D,
       "Workflow named 'PDF Image Only' is required.  Please create a workflow named 'PDF Image Only' for the "
       "selected Workgroup hub.",
       "cmbWorkflow"},
      {"image type", [](Panel3Test& t) { t.panel->put_PDFInputImageType(0); }, 0x8004021E,
       "Invalid PDFInputImageType property selected. Valid selections are: QOR_FORMAT_PDF_SINGLE; "
       "QOR_FORMAT_PDF_MULTI; QOR_FORMAT_PDF_JPEG; QOR_FORMAT_PDF_PCX.",
       "cmbPageContent"},
      // The threshold box is disabled by "Image Only": the page content takes the focus.
      {"threshold under image only",
       [](Panel3Test& t) {
         t.box("txtConfidenceThreshold").setText("0");
         t.user.select(t.combo("cmbPageContent"), 3);
       },
       0x80040203, "Invalid Confidence Threshold.  Valid range is 1 - 100 (%).", "cmbPageContent"},
  };
  makeValid();
  ASSERT_EQ(panel->Validate(), 0);
  EXPECT_EQ(panel->get_ValidateError(), "");
  EXPECT_EQ(raised([&] { panel->SetValidateFocus(); }).description, "No validation failure.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    makeValid();
    c.spoil(*this);
    EXPECT_EQ(panel->Validate(), static_cast<int32_t>(c.number));
    EXPECT_EQ(panel->get_ValidateError(), c.text);
    panel->SetValidateFocus();
    EXPECT_EQ(host->focused(), c.focus);
  }
  // Mended, the last case validates and its message is gone.
  box("txtConfidenceThreshold").setText("95");
  user.select(combo("cmbPageContent"), 0);
  ASSERT_EQ(panel->Validate(), 0);
  EXPECT_EQ(panel->get_ValidateError(), "");
}

TEST_F(Panel3Test, ImageOnlyDisablesTheTwentyTaggedControlsAndPicksItsWorkflow) {
  makeValid();
  auto disabledTagged = [&] {
    int n = 0;
    for (const auto& c : host->uc->controls()) n += c->Tag() == "Image Only" && !c->Enabled() ? 1 : 0;
    return n;
  };
  user.select(combo("cmbWorkflow"), indexOf(combo("cmbWorkflow"), "Searchable"));
  user.select(combo("cmbPageContent"), 3);
  EXPECT_EQ(disabledTagged(), 20);
  EXPECT_EQ(combo("cmbWorkflow").Text(), "PDF Image Only");
  EXPECT_TRUE(combo("cmbWorkflow").Enabled());
  // Picked again while it is the stored page content (the list's click without a
  // change of index), it still picks its workflow.
  user.select(combo("cmbWorkflow"), indexOf(combo("cmbWorkflow"), "Searchable"));
  combo("cmbPageContent").Click();
  EXPECT_EQ(combo("cmbWorkflow").Text(), "PDF Image Only");
  user.select(combo("cmbPageContent"), 1);
  EXPECT_EQ(disabledTagged(), 0);

  panel->put_Enabled(false);
  for (const auto& c : host->uc->controls()) {
    if (c->Visible()) {
      EXPECT_FALSE(c->Enabled()) << c->Name();
    }
  }
  EXPECT_FALSE(panel->get_Enabled());
}

// Restoring the defaults from "Image Only" gives back every control that page
// content had disabled, whether the person clicks the button or the host calls it.
TEST_F(Panel3Test, RestoringTheDefaultsFromImageOnlyEnablesEveryControlAgain) {
  const std::pair<const char*, std::function<void(Panel3Test&)>> ways[] = {
      {"button", [](Panel3Test& t) { t.user.click(t.host->control<forms::CommandButton>("cmdRestoreDefaults")); }},
      {"host", [](Panel3Test& t) { t.panel->RestoreDefaults(); }},
  };
  for (const auto& [name, restore] : ways) {
    SCOPED_TRACE(name);
    makeValid();
    user.select(combo("cmbPageContent"), 3);
    ASSERT_EQ(combo("cmbPageContent").Text(), "Image Only");
    ASSERT_FALSE(combo("cmbLanguage").Enabled());
    restore(*this);
    EXPECT_EQ(combo("cmbPageContent").Text(), "Formatted Text & Graphics");
    for (const auto& c : host->uc->controls()) {
      if (c->Visible()) {
        EXPECT_TRUE(c->Enabled()) << c->Name();
      }
    }
    EXPECT_TRUE(panel->get_Enabled());
  }
  // A panel the host switched off stays off through a restore.
  makeValid();
  panel->put_Enabled(false);
  panel->RestoreDefaults();
  EXPECT_FALSE(combo("cmbLanguage").Enabled());
  EXPECT_FALSE(panel->get_Enabled());
}

TEST_F(Panel3Test, ChangesAreRaisedForAPersonsEditsOnlyAfterLoading) {
  makeValid();
  ASSERT_EQ(panel->Validate(), 0);
  panel->Apply(setup.get());
  PanelHost second(kProgIdQORPdf3);
  auto again = rt::queryInterface<_QORPdf3>(rt::Ref<rt::Object>(second.uc));
  again->Init(setup.get());  // the stored hub is found: no message
  second.form->Show();
  EXPECT_EQ(second.count("Change"), 0);

  // A choice raises Change only when it differs from the stored value; the choice
  // itself stores nothing, so going back to the stored one raises none.
  int changes = 0;
  for (const char* name : {"cmbLanguage", "cmbDictionary", "cmbWorkflow"}) {
    auto& list = second.control<forms::ComboBox>(name);
    const auto stored = list.ListIndex();
    ASSERT_GT(list.ListCount(), 1) << name;
    user.select(list, stored == 0 ? 1 : 0);
    EXPECT_EQ(second.count("Change"), ++changes) << name;
    user.select(list, stored);
    EXPECT_EQ(second.count("Change"), changes) << name << ": the stored value again";
  }
  auto& watched = second.control<forms::TextBox>("txtWatchedFolder");
  user.type(watched, "x");
  EXPECT_EQ(second.count("Change"), ++changes);
  watched.setText("/watched");
  EXPECT_EQ(second.count("Change"), changes) << "the stored watched folder again";
  user.click(second.control<forms::CheckBox>("chkEmbedFonts"));
  EXPECT_EQ(second.count("Change"), ++changes);

  second.events.clear();
  again->put_PDFOutputFolder("/kept");
  again->RestoreDefaults();
  EXPECT_GT(second.count("Change"), 0);
  EXPECT_EQ(second.control<forms::ComboBox>("cmbLanguage").Text(), "English (US)");
  EXPECT_EQ(again->get_WorkgroupHub(), hubA);
  EXPECT_EQ(again->get_WatchedFolder(), "/watched");
  EXPECT_EQ(again->get_PDFOutputFolder(), "/out");  // the stored value, shown again
  EXPECT_TRUE(again->get_Enabled());
}

// ---- Hub lookups ----

TEST_F(Panel3Test, AValidHubFillsBothListsAndAStoredChoiceIsSelectedAgain) {
  makeValid();
  Strings dictionaries = items(combo("cmbDictionary"));
  std::sort(dictionaries.begin(), dictionaries.end());
  EXPECT_EQ(dictionaries, (Strings{"LEGAL", "MEDICAL"}));
  Strings workflows = items(combo("cmbWorkflow"));
  std::sort(workflows.begin(), workflows.end());
  EXPECT_EQ(workflows, (Strings{"PDF Image Only", "Searchable"}));
  EXPECT_EQ(combo("cmbWorkflow").ListIndex(), 0);

  user.select(combo("cmbWorkflow"), indexOf(combo("cmbWorkflow"), "Searchable"));
  user.select(combo("cmbDictionary"), indexOf(combo("cmbDictionary"), "MEDICAL"));
  ASSERT_EQ(panel->Validate(), 0);
  panel->Apply(setup.get());
  PanelHost second(kProgIdQORPdf3);
  rt::queryInterface<_QORPdf3>(rt::Ref<rt::Object>(second.uc))->Init(setup.get());
  EXPECT_EQ(second.control<forms::ComboBox>("cmbWorkflow").Text(), "Searchable");
  EXPECT_EQ(second.control<forms::ComboBox>("cmbDictionary").Text(), "MEDICAL");

  panel->RestoreDefaults();  // no workflow by default: the first is selected
  EXPECT_EQ(combo("cmbWorkflow").ListIndex(), 0);

  // A dictionary name is cut before its first point, unless the point comes first.
  panel->put_WorkgroupHub(hubs.hub("points", {"Searchable"}, {".HIDDEN.SPL", "US.2009.SPL"}));
  Strings cut = items(combo("cmbDictionary"));
  std::sort(cut.begin(), cut.end());
  EXPECT_EQ(cut, (Strings{".HIDDEN.SPL", "US"}));
}

TEST_F(Panel3Test, AMissingStoredHubIsReportedInATextErrorBox) {
  setup->CustomProperties()->Add("Drumeth Version", "3");
  PanelHost fresh(kProgIdQORPdf3);
  makeValid();
  panel->Apply(setup.get());
  setup->CustomProperties()->Add("PDF Workgroup Hub", hubs.missing());

  PanelHost second(kProgIdQORPdf3);
  auto again = rt::queryInterface<_QORPdf3>(rt::Ref<rt::Object>(second.uc));
  user.answerMessageBox(sys::mb::OK);
  const size_t before = user.requests(forms::ScriptedUser::Request::MessageBox).size();
  again->Init(setup.get());
  auto boxes = user.requests(forms::ScriptedUser::Request::MessageBox);
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back().text, "The hub path does not point to a valid hub or the directory path is incorrect.\r(#6)");
  EXPECT_EQ(boxes.back().title, "Text ERROR");
  EXPECT_EQ(boxes.back().style, sys::mb::Exclamation);
  EXPECT_EQ(items(second.control<forms::ComboBox>("cmbWorkflow")), Strings{"<Workgroup hub missing or invalid>"});
  EXPECT_EQ(again->Validate(), static_cast<int32_t>(0x80040218));
}

TEST_F(Panel3Test, AFolderThatIsNoHubAndAHubWithoutWorkflowsShowThePlaceholder) {
  for (const std::string& hub : {hubs.plainFolder(), hubs.hub("empty", {})}) {
    SCOPED_TRACE(hub);
    PanelHost other(kProgIdQORPdf3);
    auto p = rt::queryInterface<_QORPdf3>(rt::Ref<rt::Object>(other.uc));
    user.answerMessageBox(sys::mb::OK);
    p->Init(setup.get());
    other.form->Show();
    p->put_WorkgroupHub(hub);
    p->put_WatchedFolder("/watched");
    p->put_PDFOutputFolder("/out");
    p->put_PDFInputImageType(995);
    EXPECT_EQ(items(other.control<forms::ComboBox>("cmbWorkflow")), Strings{"<Workgroup hub missing or invalid>"});
    EXPECT_EQ(items(other.control<forms::ComboBox>("cmbDictionary")), Strings{"<Workgroup hub missing or invalid>"});
    EXPECT_EQ(p->Validate(), static_cast<int32_t>(0x80040218));
    p->SetValidateFocus();
    EXPECT_EQ(other.focused(), "txtWorkgroupHub");
  }
}

TEST_F(Panel3Test, AFailedLookupLeavesNoWorkflowsOfTheHubBefore) {
  makeValid();
  ASSERT_EQ(panel->Validate(), 0);
  panel->put_WorkgroupHub(hubs.missing());
  EXPECT_EQ(items(combo("cmbWorkflow")), Strings{"<Workgroup hub missing or invalid>"});
  EXPECT_EQ(items(combo("cmbDictionary")), Strings{"<Workgroup hub missing or invalid>"});
  EXPECT_EQ(panel->Validate(), static_cast<int32_t>(0x80040218));
}

TEST_F(Panel3Test, ThePlaceholderIsNeverStoredAsTheDictionary) {
  const std::string noDictionaries = hubs.hub("B", {"Searchable"});
  makeValid();
  panel->put_WorkgroupHub(noDictionaries);
  EXPECT_EQ(combo("cmbDictionary").Text(), "<Workgroup hub missing or invalid>");
  ASSERT_EQ(panel->Validate(), 0);
  panel->Apply(setup.get());
  EXPECT_EQ(property(*setup, "PDF Dictionary"), "");
  EXPECT_EQ(property(*setup, "PDF Workflow"), "Searchable");
}

TEST_F(Panel3Test, AHubWithBlanksIsLookedUpStrippedAndStoredAsTyped) {
  makeValid();
  panel->put_WorkgroupHub("  " + hubA + " ");
  EXPECT_EQ(combo("cmbWorkflow").ListCount(), 2);
  ASSERT_EQ(panel->Validate(), 0);
  panel->Apply(setup.get());
  EXPECT_EQ(property(*setup, "PDF Workgroup Hub"), "  " + hubA + " ");
}

TEST_F(Panel3Test, RegisteredElementsAreDisabledDuringALookupAndGetTheirStatesBack) {
  auto okButton = rt::make<HostButton>();
  auto wasOff = rt::make<HostButton>();
  wasOff->enabled = false;
  for (auto& b : {okButton, wasOff}) {
    rt::Variant v{rt::Ref<rt::Object>(b)};
    panel->DisableElementDuringHubSearch(v);
  }
  initNew(*setup);
  EXPECT_TRUE(okButton->writes.empty());  // loading: left alone
  panel->put_WorkgroupHub(hubA);
  EXPECT_EQ(okButton->writes, (std::vector<bool>{false, true}));
  EXPECT_EQ(okButton->pointers, (std::vector<int16_t>{forms::pointer::Hourglass, forms::pointer::Hourglass}));
  EXPECT_EQ(forms::screen().MousePointer(), forms::pointer::Default);
  EXPECT_TRUE(okButton->enabled);
  EXPECT_EQ(wasOff->writes, (std::vector<bool>{false}));
  EXPECT_FALSE(wasOff->enabled);
  // The lookup of a stored hub during Init leaves them alone too.
  okButton->writes.clear();
  wasOff->writes.clear();
  panel->put_WatchedFolder("/watched");
  panel->put_PDFOutputFolder("/out");
  panel->put_PDFInputImageType(995);
  panel->Apply(setup.get());
  reset();
  for (auto& b : {okButton, wasOff}) {
    rt::Variant v{rt::Ref<rt::Object>(b)};
    panel->DisableElementDuringHubSearch(v);
  }
  panel->Init(setup.get());
  ASSERT_EQ(combo("cmbWorkflow").ListCount(), 2);
  EXPECT_TRUE(okButton->writes.empty());
  EXPECT_TRUE(wasOff->writes.empty());
}

TEST_F(Panel3Test, ANestedLookupLeavesTheHostsButtonEnabled) {
  auto okButton = rt::make<HostButton>();
  rt::Variant v{rt::Ref<rt::Object>(okButton)};
  panel->DisableElementDuringHubSearch(v);
  makeValid();
  EXPECT_EQ(okButton->writes, (std::vector<bool>{false, true}));
  okButton->writes.clear();
  // The host answers the lookup's Change by setting another hub: a lookup inside a lookup.
  const std::string hubB = hubs.hub("B", {"Other"});
  bool once = true;
  host->onChange = [&] {
    if (!once) return;
    once = false;
    panel->put_WorkgroupHub(hubB);
  };
  panel->put_WorkgroupHub(hubs.plainFolder());
  EXPECT_TRUE(okButton->enabled);
  EXPECT_EQ(okButton->writes, (std::vector<bool>{false, true}));
  // The hub typed last is the one stored and listed, whatever the lookup under way found.
  EXPECT_EQ(panel->get_WorkgroupHub(), hubB);
  EXPECT_EQ(items(combo("cmbWorkflow")), (Strings{"Other"}));
}

// After a browse, chosen or cancelled, the caret stands after the folder's last
// character and the box has the focus.
TEST_F(Panel3Test, BrowsingLeavesTheCaretAtTheEndOfTheBox) {
  makeValid();
  auto& watched = box("txtWatchedFolder");
  auto& button = host->control<forms::CommandButton>("cmdBrowseWatch");
  watched.setSelStart(0);
  user.chooseFolder("/watched/incoming");
  user.click(button);
  EXPECT_EQ(watched.Text(), "/watched/incoming");
  EXPECT_EQ(watched.SelStart(), 17);
  EXPECT_TRUE(watched.hasFocus());
  watched.setSelStart(3);
  host->ok->SetFocus();
  user.cancelFolderDialog();
  user.click(button);
  EXPECT_EQ(watched.Text(), "/watched/incoming");
  EXPECT_EQ(watched.SelStart(), 17);
  EXPECT_TRUE(watched.hasFocus());
}

TEST_F(Panel3Test, ShiftTabIntoThePanelLandsOnItsLastControl) {
  makeValid();
  host->ok->SetFocus();
  user.pressKey(*host->form, forms::key::Tab, forms::shift::Shift);
  EXPECT_EQ(host->focused(), "chkAutoPageRotation");
}

// ---- The threshold box ----

TEST_F(Panel3Test, TheThresholdBoxTakesDigitsUpToAHundred) {
  makeValid();
  auto& t = box("txtConfidenceThreshold");
  user.type(t, "x -.");  // a blank is dropped like a letter
  EXPECT_EQ(t.Text(), "95");
  t.setText("9");
  t.setSelStart(1);
  user.type(t, "5");
  user.type(t, "0");  // 950: the last accepted text comes back, the caret one place left
  EXPECT_EQ(t.Text(), "95");
  EXPECT_EQ(t.SelStart(), 2);
  t.setSelStart(1);
  user.type(t, "0");  // 905 inside the text: the caret goes back to where it was before the key
  EXPECT_EQ(t.Text(), "95");
  EXPECT_EQ(t.SelStart(), 1);
  t.setText("99");
  user.pressKey(t, forms::key::Up);
  EXPECT_EQ(t.Text(), "100");
  const int changes = host->count("Change");
  user.pressKey(t, forms::key::Up);
  EXPECT_EQ(t.Text(), "100");
  EXPECT_EQ(host->count("Change"), changes);  // Up at 100 does nothing, not even a refused 101
  t.setText("2");
  user.pressKey(t, forms::key::Down);
  EXPECT_EQ(t.Text(), "1");
  user.pressKey(t, forms::key::Down);
  EXPECT_EQ(t.Text(), "1");
  t.setText("");
  user.pressKey(t, forms::key::Up);
  EXPECT_EQ(t.Text(), "1");
  t.setText("0");
  user.click(check("chkEmbedFonts"));  // leaving the box
  EXPECT_EQ(t.Text(), "1");
}

TEST_F(Panel3Test, AFailureInTheThresholdHandlerReachesTheHostAsTheErrorEvent) {
  makeValid();
  host->onChange = [] { throw rt::Error(5, "Host", "refused"); };
  host->events.clear();
  box("txtConfidenceThreshold").setText("42");
  EXPECT_EQ(host->events,
            (Strings{"Change", "Error(5,Internal error: refused,VrkPDFSetup.txtConfidenceThreshold_Change(),0,F,T)"}));
}

// ---- Round trips ----

template <class Setups>
class Panel3RoundTrip : public Panel3Test {
 protected:
  Setups setups;
};
using SetupKinds = ::testing::Types<MemorySetups, DatabaseSetups>;
TYPED_TEST_SUITE(Panel3RoundTrip, SetupKinds);

TYPED_TEST(Panel3RoundTrip, SettingsComeBackAsTheyWereApplied) {
  auto stored = this->setups.open();
  this->setup = stored;
  this->makeValid();
  auto& workflow = this->combo("cmbWorkflow");
  this->user.select(workflow, indexOf(workflow, "Searchable"));
  this->user.click(this->check("chkEmbedFonts"));
  this->box("txtConfidenceThreshold").setText("80");
  this->panel->put_PDFInputImageType(996);
  auto title = this->grid()->get_Link(0);
  title->put_Source("Vendor");
  title->put_SourceType(0);
  ASSERT_EQ(this->panel->Validate(), 0);
  this->panel->Apply(stored.get());
  auto reopened = this->setups.reopen(stored);

  EXPECT_EQ(property(*reopened, "Drumeth Version"), "3");
  EXPECT_EQ(property(*reopened, "PDF Workflow"), "Searchable");
  EXPECT_EQ(property(*reopened, "PDF Embed Fonts"), "True");
  EXPECT_EQ(property(*reopened, "PDF Confidence Threshold"), "80");
  EXPECT_EQ(property(*reopened, "PDF Input Image Type"), "996");
  EXPECT_EQ(property(*reopened, "PDF Workgroup Hub"), this->hubA);
  EXPECT_EQ(reopened->Links()->Item(rt::Variant("PDF Title Header Link"))->get_Source(), "Vendor");

  PanelHost second(kProgIdQORPdf3);
  auto again = rt::queryInterface<_QORPdf3>(rt::Ref<rt::Object>(second.uc));
  again->Init(reopened.get());
  second.form->Show();
  EXPECT_EQ(second.control<forms::ComboBox>("cmbWorkflow").Text(), "Searchable");
  EXPECT_EQ(second.control<forms::CheckBox>("chkEmbedFonts").Value(), 1);
  EXPECT_EQ(second.control<forms::TextBox>("txtConfidenceThreshold").Text(), "80");
  EXPECT_EQ(again->get_PDFOutputFolder(), "/out");
  EXPECT_EQ(again->get_PDFInputImageType(), 996);
  EXPECT_EQ(second.count("Change"), 0);
  EXPECT_EQ(again->Validate(), 0);
}

// ---- The interface as hosts call it ----

TEST_F(Panel3Test, HostsReachTheMembersByTheirDispatchIdentifiers) {
  makeValid();
  rt::Object& late = *host->uc;
  std::vector<rt::Variant> none;
  EXPECT_EQ(late.idOfName("Validate"), 0x6003002A);
  EXPECT_EQ(late.idOfName("DisableElementDuringHubSearch"), 0x60030055);
  EXPECT_EQ(late.idOfName("Enabled"), 0x68030008);  // the panel's switch, before the control's Enabled
  EXPECT_EQ(rt::CLng(late.invoke(0x6003002A, rt::InvokeKind::Method, none)), 0);
  std::vector<rt::Variant> folder{rt::Variant("")};
  late.invoke(0x68030005, rt::InvokeKind::PropertyPut, folder);
  EXPECT_EQ(rt::CLng(late.invoke(0x6003002A, rt::InvokeKind::Method, none)), static_cast<int32_t>(0x8004021A));
  EXPECT_EQ(rt::CStr(late.invoke(0x68030000, rt::InvokeKind::PropertyGet, none)),
            "The PDFOutputFolder property has not been set.");
  EXPECT_TRUE(rt::CBool(late.invoke(0x68030008, rt::InvokeKind::PropertyGet, none)));
}

// Every caption and every list item with its number, as the panel loads them.
TEST_F(Panel3Test, EveryCaptionAndListItemComesFromTheStringTable) {
  expectCaptions({
      {"fraPDFSettings", "PDF Settings"},
      {"fraOutputFormatType", "&Page Content"},
      {"fraLanguage", "&Language"},
      {"fraDictionaries", "Di&ctionaries"},
      {"fraWorkflows", "Wor&kflows"},
      {"fraPDFHeaderlinks", "PDF &Document Information"},
      {"lblConfidenceThresholdUnit", "%"},
      {"fraSuspectRegions", "Suspect Regions"},
      {"fraAdvanced", "Advanced Settings"},
      {"fraLocationOfWorkgroupHub", "Workgroup H&ub"},
      {"fraWatchedFolder", "Watched &Folder"},
      {"chkLowOcrConfidence", "&OCR confidence below"},
      {"chkLowFontConfidence", "&Suspect font"},
      {"chkWordNotInDictionary", "&Word not in dictionary"},
      {"chkMixedAlphaNumeric", "Mi&xed alphanumeric"},
      {"chkNumericOnly", "Numeric onl&y"},
      {"chkCreateThumbnails", "C&reate thumbnails"},
      {"chkEmbedFonts", "E&mbed fonts"},
      {"chkEnableLinks", "E&nable links"},
      {"chkEnableStructure", "Ena&ble structure"},
      {"chkAutoPageRotation", "Automatic pa&ge rotation"},
      {"cmdRestoreDefaults", "&Restore Defaults"},
  });
  expectItems("cmbPageContent", {{"Formatted Text & Graphics", 1},
                                 {"Searchable Image (Compact)", 3},
                                 {"Searchable Image (Exact)", 2},
                                 {"Image Only", 4}});
  expectItems("cmbLanguage", {{"Brazilian Portuguese", 1}, {"Catalan", 2},     {"Danish", 3},        {"English (US)", 5},
                              {"English (UK)", 6},         {"Dutch", 4},       {"French", 7},        {"German", 8},
                              {"Italian", 9},              {"Spanish", 10},    {"Swedish", 11},      {"Finnish", 12},
                              {"Norwegian", 13},           {"Nynorsk", 14},    {"Portuguese", 15},   {"Swiss German", 16}});
}

TEST_F(Panel3Test, TheRestoreButtonActsAsRestoreDefaults) {
  makeValid();
  // Every switch and list away from its default first.
  const char* boxes[] = {"chkLowOcrConfidence", "chkWordNotInDictionary", "chkLowFontConfidence",
                         "chkMixedAlphaNumeric", "chkNumericOnly",        "chkCreateThumbnails",
                         "chkEmbedFonts",        "chkEnableLinks",        "chkEnableStructure",
                         "chkAutoPageRotation"};
  for (const char* b : boxes) check(b).setValue(check(b).Value() == 1 ? 0 : 1);
  user.select(combo("cmbPageContent"), indexOf(combo("cmbPageContent"), "Searchable Image (Exact)"));
  user.select(combo("cmbLanguage"), 0);
  ASSERT_NE(combo("cmbLanguage").Text(), "English (US)");
  box("txtConfidenceThreshold").setText("70");
  host->events.clear();
  user.click(host->control<forms::CommandButton>("cmdRestoreDefaults"));
  std::string ticks;
  for (const char* b : boxes) ticks += std::to_string(check(b).Value());
  EXPECT_EQ(ticks, "1010000000");  // low OCR and low font confidence only
  EXPECT_EQ(combo("cmbPageContent").Text(), "Formatted Text & Graphics");
  EXPECT_EQ(combo("cmbLanguage").Text(), "English (US)");
  EXPECT_EQ(box("txtConfidenceThreshold").Text(), "95");
  EXPECT_GT(host->count("Change"), 0);
  EXPECT_EQ(panel->get_WorkgroupHub(), hubA);
  EXPECT_TRUE(panel->get_Enabled());
}

TEST_F(Panel3Test, TheAboutBoxAndAMissingSetup) {
  EXPECT_EQ(aboutBoxCaption(user, *host->uc), "About QORPdfCtl4");

  Raised r = raised([&] { panel->Init(nullptr); });
  EXPECT_EQ(r.number, 91);
  EXPECT_EQ(r.description, "Object variable or With block variable not set line: 3");
  makeValid();
  EXPECT_EQ(raised([&] { panel->Apply(nullptr); }).number, 91);
}

TEST(TextErrorTest, TheBoxIsShownEvenWithoutDisplayAndTheErrorRaisedAgainOnRequest) {
  forms::ScriptedUser user;
  user.answerMessageBox(sys::mb::OK);
  TextError reporter;
  int32_t n = -7;
  std::string msg = "Broken", file = "Here";
  int16_t line = 3;
  bool reRaise = true, display = false;
  Raised r = raised([&] { reporter.LogTheError(n, msg, file, line, reRaise, display); });
  auto boxes = user.requests(forms::ScriptedUser::Request::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Broken\r(#-7)");
  EXPECT_EQ(boxes[0].title, "Text ERROR");
  EXPECT_EQ(r.number, -7);
  EXPECT_EQ(r.source, "Here");
  EXPECT_EQ(r.description, "Broken");
}

}  // namespace
}  // namespace qorpdfctl::testing

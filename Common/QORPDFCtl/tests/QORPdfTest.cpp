// The version-2 panel on a host form: defaults, round trips through release setups
// in memory and in the capture database, its rules and their focus, stored numbers
// its lists do not hold, and a setup last saved for the hub engine.
#include "Common/QORLinksCtl/QORLinks.h"
#include "Common/QORPDFCtl/tests/PanelFixture.h"
#include "Platform/Forms/CheckBox.h"
#include "Platform/Forms/ComboBox.h"
#include "Platform/Forms/CommandButton.h"
#include "Platform/Forms/TextBox.h"
#include "Platform/System/DialogService.h"

namespace qorpdfctl::testing {
namespace {

// Binds the shared panel fixture to the version-2 panel. The tests follow one pattern: Init and
// Show load a setup into the controls, scripted edits change them, Validate checks them and Apply
// writes them back. A second reset() in a test replaces the panel but keeps `setup`, which is how
// stored values are read by a new panel.
class Panel2Test : public PanelTest<_QORPdf> {
 public:
  Panel2Test() : PanelTest(kProgIdQORPdf) { reset(); }
  // Init, show, and PDF release switched on so that a person can edit.
  void open(orvane::ReleaseSetupData& setup) {
    // The order matters: the controls are loaded by Init and Show first, and PDF release is
    // switched on last, because a new document class starts switched off with its lists disabled.
    panel->Init(&setup);
    host->form->Show();
    panel->put_Enabled(true);
  }
  // Counts the message boxes requested from the scripted user so far, so a test can show that
  // loading was silent or spoke exactly once.
  size_t boxes() const { return user.requests(forms::ScriptedUser::Request::MessageBox).size(); }
};

TEST_F(Panel2Test, ANewDocumentClassShowsTheDefaultsSwitchedOffWithoutAChange) {
  // Init hides the grid's buttons and scroll bar whatever was set on it before.
  grid()->put_VisibleButtons(true);
  grid()->put_VisibleScrollBar(true);
  // Init and Show are called directly here, since open() would switch PDF release on and hide the
  // switched-off start that is checked below.
  panel->Init(setup.get());
  host->form->Show();
  EXPECT_EQ(combo("cmbOutputFormatType").Text(), "Image Only PDF");
  EXPECT_EQ(combo("cmbLanguage").Text(), "English - United States");
  EXPECT_EQ(combo("cmbAccuracy").Text(), "Normal");
  EXPECT_EQ(box("txtConfidenceThreshold").Text(), "95");
  for (const char* on : {"chkLowOcrConfidence", "chkLowFontConfidence", "chkRotate0"}) EXPECT_EQ(check(on).Value(), 1);
  for (const char* off : {"chkWordNotInDictionary", "chkMixedCases", "chkRotate90", "chkRotate180", "chkRotate270"}) {
    EXPECT_EQ(check(off).Value(), 0) << off;
  }
  // Rows count from 0, so row 2 is the third of four. The round-trip test edits this same row as
  // the author's.
  EXPECT_EQ(grid()->get_LinkCount(), 4);
  EXPECT_EQ(grid()->get_Link(2)->get_Destination(), "PDF Author Header Link");
  EXPECT_FALSE(grid()->get_VisibleButtons());
  EXPECT_FALSE(grid()->get_VisibleScrollBar());
  EXPECT_FALSE(panel->get_Enabled());
  EXPECT_FALSE(combo("cmbAccuracy").Enabled());
  // Filling the controls with defaults must not look like an edit, so no event at all may have
  // reached the host.
  EXPECT_TRUE(host->events.empty());
  EXPECT_EQ(boxes(), 0u);
}

// Each case starts from a valid panel, breaks it in one way and expects the same number from
// Validate and from Apply. Validate returns the number, whereas Apply raises it as an error.
TEST_F(Panel2Test, EveryRuleGivesItsNumberTextAndFocus) {
  struct Case {
    const char* name;
    std::function<void(Panel2Test&)> spoil;
    // Held unsigned because 0x8004020C does not fit a positive int32_t and would be a narrowing
    // error in the braces below; the comparisons cast it to the signed value the panel returns.
    uint32_t number;
    const char* text;
    const char* focus;
  };
  const Case cases[] = {
      {"no orientation", [](Panel2Test& t) { t.user.click(t.check("chkRotate0")); }, 0x8004020C,
       "You must select at least one PDF orientation.", "chkRotate0"},
      {"empty threshold", [](Panel2Test& t) { t.box("txtConfidenceThreshold").setText(""); }, 0x80040203,
       "Invalid Confidence Threshold.  Valid range is 1 - 100 (%).", "txtConfidenceThreshold"},
      {"orientation before threshold",
       [](Panel2Test& t) {
         // 0 lies below the range 1 - 100, so after the click two rules are broken at once, and
         // the expected number shows which one is checked first.
         t.box("txtConfidenceThreshold").setText("0");
         t.user.click(t.check("chkRotate0"));
       },
       0x8004020C, "You must select at least one PDF orientation.", "chkRotate0"},
      // The grid's own error: it always points at the grid.
      {"grid rows missing", [](Panel2Test& t) { t.grid()->RemoveAll(); }, 0x80040205, "Bad Index", "PDFHeaderLinks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    open(*setup);
    // Proves the panel valid before it is spoiled, so that the failure that follows can only come
    // from the case itself.
    ASSERT_EQ(panel->Validate(), 0);
    c.spoil(*this);
    EXPECT_EQ(panel->Validate(), static_cast<int32_t>(c.number));
    EXPECT_EQ(panel->get_ValidateError(), c.text);
    // The focus follows from the failure that the last Validate recorded, so this call has to come
    // after it.
    panel->SetValidateFocus();
    EXPECT_EQ(host->focused(), c.focus);
    Raised r = raised([&] { panel->Apply(setup.get()); });
    EXPECT_EQ(r.number, static_cast<int32_t>(c.number));
    EXPECT_EQ(r.source, "VrkPDFSetup.Apply");
    // A refused Apply must leave no partial settings behind. The next case relies on this too, as
    // it opens the same setup and expects defaults.
    EXPECT_EQ(setup->CustomProperties()->Count(), 0);
  }
}

TEST_F(Panel2Test, ValidateBeforeInitIsAnInternalError) {
  // Without Init there are no settings to check, so Validate raises -1 instead of returning the
  // number of a rule.
  Raised r = raised([&] { panel->Validate(); });
  EXPECT_EQ(r.number, -1);
  EXPECT_EQ(r.source, "VrkPDFSetup.Validate");
  EXPECT_EQ(r.description, "Internal Error.");
  EXPECT_NE(panel->get_ValidateError(), "");
  // The failed call above left an error text but no control to go to, so asking for the focus
  // raises an error of its own.
  r = raised([&] { panel->SetValidateFocus(); });
  EXPECT_EQ(r.number, -1);
  EXPECT_EQ(r.source, "VrkPDFSetup.SetValidateFocus");
  EXPECT_EQ(r.description, "No validation failure.");
}

TEST_F(Panel2Test, AStoredNumberNoItemHoldsIsReportedOnceAndTheFirstItemTaken) {
  open(*setup);
  panel->Apply(setup.get());
  // Apply has just stored the accuracy, and this entry under the same name has to take its place.
  // The list's numbers are 1, 2, 4, 8 and 16, so 3 matches no item.
  setup->CustomProperties()->Add("PDF Accuracy", "3");
  reset();
  // The answer is queued before open(), because the message box appears while the panel is
  // loading.
  user.answerMessageBox(sys::mb::OK);
  open(*setup);
  auto shown = user.requests(forms::ScriptedUser::Request::MessageBox);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Internal Error.\r(#-1)");
  EXPECT_EQ(shown[0].title, "Text ERROR");
  // The fallback is the first item of the list, not the default "Normal". Its number is 1, which
  // is what the next Apply stores in place of the 3.
  EXPECT_EQ(combo("cmbAccuracy").Text(), "Fastest");
  panel->Apply(setup.get());
  EXPECT_EQ(property(*setup, "PDF Accuracy"), "1");
}

// A setup last saved by the hub engine's panel: one message, the version-2 settings
// from their defaults, and the next Apply stores version 2.
TEST_F(Panel2Test, ASetupOfTheHubEngineIsTakenOverWithOneMessage) {
  setup->CustomProperties()->Add("Drumeth Version", "3");
  setup->CustomProperties()->Add("PDF Enabled", "True");
  setup->CustomProperties()->Add("PDF Confidence Threshold", "90");
  // Queued ahead of Init, since the takeover message is shown during loading and needs an answer
  // there.
  user.answerMessageBox(sys::mb::OK);
  panel->Init(setup.get());
  host->form->Show();  // the stored switch is on: showing enables and sets version 2
  ASSERT_EQ(boxes(), 1u);
  // rfind with position 0 finds the text only at the very start, so this compares the opening
  // words and leaves the rest of the message free.
  EXPECT_EQ(user.requests(forms::ScriptedUser::Request::MessageBox)[0].text.rfind("The PDF settings of this", 0), 0u);
  EXPECT_EQ(combo("cmbOutputFormatType").Text(), "Image Only PDF");
  EXPECT_EQ(combo("cmbLanguage").Text(), "English - United States");
  EXPECT_EQ(combo("cmbAccuracy").Text(), "Normal");
  EXPECT_EQ(check("chkRotate0").Value(), 1);
  EXPECT_TRUE(panel->get_Enabled());
  // The settings taken over must be valid as they stand, without any edit by a person.
  ASSERT_EQ(panel->Validate(), 0);
  panel->Apply(setup.get());
  EXPECT_EQ(property(*setup, "Drumeth Version"), "2");
  EXPECT_EQ(property(*setup, "PDF Accuracy"), "4");
}

TEST_F(Panel2Test, ChangesAreRaisedForAPersonsEditsOnlyAfterLoading) {
  open(*setup);
  // Neither loading nor the put_Enabled call in open() counts as an edit.
  EXPECT_EQ(host->count("Change"), 0);
  // A choice raises Change only when its number differs from the stored one; the
  // choice itself stores nothing, so going back to the stored accuracy raises none.
  const auto stored = combo("cmbAccuracy").ListIndex();
  // Index 4 is the last accuracy item. If it were already the stored one, selecting it would raise
  // no Change and the counts below would be wrong.
  ASSERT_NE(stored, 4);
  user.select(combo("cmbAccuracy"), 4);
  EXPECT_EQ(host->count("Change"), 1);
  user.select(combo("cmbAccuracy"), stored);
  EXPECT_EQ(host->count("Change"), 1);
  user.click(check("chkRotate180"));
  EXPECT_EQ(host->count("Change"), 2);
  // An error thrown by the host's own Change handler must not escape through the text box. It
  // comes back to the host as an Error event that keeps number 7 and names the control's handler
  // as source.
  host->onChange = [] { throw rt::Error(7, "Host", "no memory"); };
  box("txtConfidenceThreshold").setText("50");
  EXPECT_EQ(host->events.back(),
            "Error(7,Internal error: no memory,VrkPDFSetup.txtConfidenceThreshold_Change(),0,F,T)");
}

// Runs the same test against each kind of setup store. The base class depends on the template
// parameter, so the tests must reach inherited members through `this->`.
template <class Setups>
class Panel2RoundTrip : public Panel2Test {
 protected:
  Setups setups;
};
using SetupKinds = ::testing::Types<MemorySetups, DatabaseSetups>;
TYPED_TEST_SUITE(Panel2RoundTrip, SetupKinds);

TYPED_TEST(Panel2RoundTrip, SettingsComeBackAsTheyWereApplied) {
  auto stored = this->setups.open();
  this->open(*stored);
  // select() takes a list position, while the setup stores the item's number: position 0 is stored
  // as "1" here, and position 4 of the accuracy list as "16".
  this->user.select(this->combo("cmbOutputFormatType"), 0);
  this->user.select(this->combo("cmbAccuracy"), 4);
  this->user.click(this->check("chkRotate90"));
  this->box("txtConfidenceThreshold").setText("70");
  auto author = this->grid()->get_Link(2);
  author->put_Source("Batch Name");
  author->put_SourceType(2);
  ASSERT_EQ(this->panel->Validate(), 0);
  this->panel->Apply(stored.get());
  // The stored texts are checked before a second panel reads them, which separates a fault in
  // writing from one in loading.
  auto reopened = this->setups.reopen(stored);
  EXPECT_EQ(property(*reopened, "Drumeth Version"), "2");
  EXPECT_EQ(property(*reopened, "PDF Enabled"), "True");
  EXPECT_EQ(property(*reopened, "PDF Output Format Type"), "1");
  EXPECT_EQ(property(*reopened, "PDF Accuracy"), "16");
  EXPECT_EQ(property(*reopened, "PDF Orientation 90"), "True");
  EXPECT_EQ(property(*reopened, "PDF Confidence Threshold"), "70");
  EXPECT_EQ(reopened->Links()->Item(rt::Variant("PDF Author Header Link"))->get_Source(), "Batch Name");

  this->reset();
  // PDF release is not switched on by hand this time, so the Enabled check below proves that the
  // stored switch was read.
  this->panel->Init(reopened.get());
  this->host->form->Show();
  EXPECT_TRUE(this->panel->get_Enabled());
  EXPECT_EQ(this->combo("cmbOutputFormatType").Text(), "Normal PDF");
  EXPECT_EQ(this->combo("cmbAccuracy").Text(), "Most Accurate");
  EXPECT_EQ(this->check("chkRotate90").Value(), 1);
  EXPECT_EQ(this->box("txtConfidenceThreshold").Text(), "70");
  EXPECT_EQ(this->grid()->get_Link(2)->get_Source(), "Batch Name");
  // Loading raises no Change even when the stored values differ from the defaults.
  EXPECT_EQ(this->host->count("Change"), 0);
}

// Each rotation box and each suspect-region box, ticked alone in its group, is
// stored under its own key and comes back ticked, the others unticked.
TEST_F(Panel2Test, EachBoxTickedAloneIsStoredUnderItsOwnKeyAndComesBack) {
  // The four rotations must stay in front: `ticked` treats every index from `rotations` on as a
  // suspect-region box.
  const std::pair<const char*, const char*> boxes[] = {
      {"chkRotate0", "PDF Orientation 0"},
      {"chkRotate90", "PDF Orientation 90"},
      {"chkRotate180", "PDF Orientation 180"},
      {"chkRotate270", "PDF Orientation 270"},
      {"chkLowOcrConfidence", "PDF Low OCR Confidence"},
      {"chkWordNotInDictionary", "PDF Word Not In Dictionary"},
      {"chkMixedCases", "PDF Mixed Case"},
      {"chkLowFontConfidence", "PDF Low Font Confidence"},
  };
  const size_t rotations = 4;
  for (size_t alone = 0; alone < std::size(boxes); ++alone) {
    SCOPED_TRACE(boxes[alone].first);
    // A suspect-region box is ticked alone beside Rotate 0, since one rotation is needed.
    auto ticked = [&](size_t i) { return i == alone || (alone >= rotations && i == 0); };
    reset();
    auto stored = MemorySetups().open();
    open(*stored);
    // Sets all eight boxes, so that ticks from the defaults do not remain. For index 1 only Rotate
    // 90 is ticked; for index 5 it is Rotate 0 and the dictionary box.
    for (size_t i = 0; i < std::size(boxes); ++i) check(boxes[i].first).setValue(ticked(i) ? 1 : 0);
    // Records the failure and goes on, so that one bad box does not keep the others from being
    // tested.
    if (panel->Validate() != 0) {
      ADD_FAILURE() << panel->get_ValidateError();
      continue;
    }
    panel->Apply(stored.get());
    for (size_t i = 0; i < std::size(boxes); ++i) {
      EXPECT_EQ(property(*stored, boxes[i].second), ticked(i) ? "True" : "False") << boxes[i].second;
    }
    reset();
    panel->Init(stored.get());
    host->form->Show();
    for (size_t i = 0; i < std::size(boxes); ++i) {
      EXPECT_EQ(check(boxes[i].first).Value(), ticked(i) ? 1 : 0) << boxes[i].first;
    }
  }
}

// Every caption and every list item with its number, as the panel loads them.
TEST_F(Panel2Test, EveryCaptionAndListItemComesFromTheStringTable) {
  expectCaptions({
      {"fraPDFSettings", "PDF Settings"},
      {"fraOutputFormatType", "O&utput Format Type"},
      {"fraLanguage", "&Language"},
      {"fraAccuracy", "Accurac&y"},
      {"fraConfidenceThreshold", "&Confidence Threshold"},
      {"fraPDFHeaderlinks", "&PDF Header Links"},
      {"lblConfidenceThresholdUnit", "%"},
      {"fraSuspectRegions", "Suspect Regions"},
      {"chkLowOcrConfidence", "Low &OCR confidence"},
      {"chkWordNotInDictionary", "&Word not in dictionary"},
      {"chkMixedCases", "&Mixed case"},
      {"chkLowFontConfidence", "Low fon&t confidence"},
      {"fraOrientation", "Orientation"},
      {"chkRotate0", "Rotate &0"},
      {"chkRotate90", "Rotate &90"},
      {"chkRotate180", "Rotate &180"},
      {"chkRotate270", "Rotate &270"},
      {"cmdRestoreDefaults", "&Restore Defaults"},
  });
  expectItems("cmbOutputFormatType", {{"Normal PDF", 1}, {"Image Only PDF", 2}, {"Image and Hidden Text PDF", 3}});
  // These are the local engine's language numbers. The hub's list numbers the same languages
  // differently: Dutch is 3 here and 4 there.
  expectItems("cmbLanguage", {{"English - United States", 1},
                              {"English - United Kingdom", 2},
                              {"Dutch", 3},
                              {"French", 4},
                              {"German", 5},
                              {"Italian", 6},
                              {"Spanish", 7},
                              {"Swedish", 8}});
  expectItems("cmbAccuracy", {{"Fastest", 1}, {"Fast", 2}, {"Normal", 4}, {"Accurate", 8}, {"Most Accurate", 16}});
}

TEST_F(Panel2Test, HostsReachTheMembersByTheirDispatchIdentifiers) {
  open(*setup);
  rt::Object& late = *host->uc;
  std::vector<rt::Variant> none;
  // Late-bound hosts may call by number alone, so these identifiers have to stay fixed even if
  // members are added or reordered.
  EXPECT_EQ(late.idOfName("Apply"), 0x6003001A);
  EXPECT_EQ(late.idOfName("Enabled"), 0x68030001);  // the panel's switch, before the control's Enabled
  EXPECT_EQ(rt::CLng(late.invoke(0x60030018, rt::InvokeKind::Method, none)), 0);
  std::vector<rt::Variant> off{rt::Variant(false)};
  late.invoke(0x68030001, rt::InvokeKind::PropertyPut, off);
  EXPECT_FALSE(rt::CBool(late.invoke(0x68030001, rt::InvokeKind::PropertyGet, none)));
  // The switch was turned off just above, so this also shows that the call goes through on a
  // switched-off panel.
  late.invoke(0x60030020, rt::InvokeKind::Method, none);  // RestoreDefaults
  EXPECT_EQ(rt::CStr(late.invoke(0x68030000, rt::InvokeKind::PropertyGet, none)), "");
}

// The restore button and the host's RestoreDefaults alike: the defaults come back
// into the controls as a person's edit, and the panel stays switched on.
TEST_F(Panel2Test, TheRestoreButtonAndRestoreDefaultsShowTheDefaultsAsAChange) {
  const std::pair<const char*, std::function<void(Panel2Test&)>> restores[] = {
      {"button", [](Panel2Test& t) { t.user.click(t.host->control<forms::CommandButton>("cmdRestoreDefaults")); }},
      {"late bound",
       [](Panel2Test& t) {
         std::vector<rt::Variant> none;
         t.host->uc->invoke(0x60030020, rt::InvokeKind::Method, none);
       }},
  };
  for (const auto& [name, restore] : restores) {
    SCOPED_TRACE(name);
    reset();
    open(*setup);
    // Every setting away from its default first.
    user.select(combo("cmbOutputFormatType"), 0);
    // Picks an item other than the current one wherever the default stands in the list: position 1
    // if it is at 0, otherwise position 0.
    user.select(combo("cmbLanguage"), combo("cmbLanguage").ListIndex() == 0 ? 1 : 0);
    user.select(combo("cmbAccuracy"), 4);
    const char* boxes[] = {"chkLowOcrConfidence", "chkWordNotInDictionary", "chkMixedCases", "chkLowFontConfidence",
                           "chkRotate0",          "chkRotate90",            "chkRotate180",  "chkRotate270"};
    // Inverts each box, so every one of the eight has to be changed back by the restore.
    for (const char* b : boxes) check(b).setValue(check(b).Value() == 1 ? 0 : 1);
    box("txtConfidenceThreshold").setText("70");
    for (int16_t row = 0; row < 4; ++row) {
      grid()->get_Link(row)->put_SourceType(0);
      grid()->get_Link(row)->put_Source("Vendor");
    }
    ASSERT_NE(combo("cmbLanguage").Text(), "English - United States");
    // Drops the events of the edits above, so the Change count below comes from the restore alone.
    host->events.clear();
    restore(*this);
    EXPECT_EQ(combo("cmbOutputFormatType").Text(), "Image Only PDF");
    EXPECT_EQ(combo("cmbLanguage").Text(), "English - United States");
    EXPECT_EQ(combo("cmbAccuracy").Text(), "Normal");
    EXPECT_EQ(box("txtConfidenceThreshold").Text(), "95");
    std::string ticks;
    // Joins the eight values in the order of `boxes`, so a single comparison shows every box that
    // is wrong.
    for (const char* b : boxes) ticks += std::to_string(check(b).Value());
    EXPECT_EQ(ticks, "10011000");  // low OCR, low font and Rotate 0
    for (int16_t row = 0; row < 4; ++row) {
      // A restored row has source type -1 and an empty source, as opposed to the 0 and "Vendor"
      // set before.
      EXPECT_EQ(grid()->get_Link(row)->get_SourceType(), -1) << row;
      EXPECT_EQ(grid()->get_Link(row)->get_Source(), "") << row;
    }
    EXPECT_GT(host->count("Change"), 0);
    EXPECT_TRUE(panel->get_Enabled());
  }
}

TEST_F(Panel2Test, TheAboutBoxAndAMissingSetup) {
  EXPECT_EQ(aboutBoxCaption(user, *host->uc), "About QORPdfCtl4");

  Raised r = raised([&] { panel->Init(nullptr); });
  EXPECT_EQ(r.number, 91);
  EXPECT_EQ(r.description, "Object variable or With block variable not set");
  open(*setup);
  // The panel is open and valid here, so the missing setup is the only thing left that can make
  // Apply fail.
  EXPECT_EQ(raised([&] { panel->Apply(nullptr); }).number, 91);
}

}  // namespace
}  // namespace qorpdfctl::testing

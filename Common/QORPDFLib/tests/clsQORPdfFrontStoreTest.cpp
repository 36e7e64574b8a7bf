// The settings in a release setup and in release data: the keys written, the
// header links, and what a load makes of missing or bad values.
#include <gtest/gtest.h>

#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/System/Settings.h"

namespace pdfserv {
namespace {

using namespace qorlib::testing;
using Strings = std::vector<std::string>;

// Creates the object through the runtime by its ProgID and sets the version right away, because
// the version decides which keys a save writes and which defaults apply. Tests that load a saved
// setup leave the argument out, so a version seen afterwards must have come from the stored data.
rt::Ref<_clsQORPdfFront> newFront(const std::string& version = {}) {
  auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  front->put_DrumethVersion(version);
  return front;
}

// Keeps the order of enumeration, so comparing the result with a list checks the order of the keys
// as well as their names.
Strings keysOf(orvane::ReleaseCustomProperties& cp) {
  Strings keys;
  for (const rt::Variant& v : cp.enumerate())
    keys.push_back(rt::queryInterface<orvane::ReleaseCustomProperty>(v.asObject())->get_Name());
  return keys;
}

// Reads the stored text straight from the collection, without going through the front object, so a
// fault shared by save and load can't hide itself.
std::string valueOf(orvane::ReleaseCustomProperties& cp, const std::string& key) {
  return cp.Item(rt::Variant(key))->get_Value();
}

// These six keys come first in a save under each version tried here. A version string without a
// key set of its own gets these and no more.
const Strings kCommonKeys = {"Drumeth Version",         "PDF Enabled",
                             "PDF Low OCR Confidence",  "PDF Word Not In Dictionary",
                             "PDF Low Font Confidence", "PDF Confidence Threshold"};

// The first list is taken by value, so appending to it leaves the shared constant kCommonKeys
// untouched.
Strings plus(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A version-3 setup saved from settings that differ from every default.
rt::Ref<orvane::ReleaseSetupData> savedVersion3Setup() {
  // The version has to be in place before the defaults are restored, since the defaults differ by
  // version.
  auto front = newFront("3");
  // Must stay ahead of the setters below; run later, it would put settings such as the threshold
  // back to 95 and undo them.
  front->RestoreDefaults();  // as a panel starts: every header unlinked
  front->put_Enabled(true);
  front->put_ConfidenceThreshold(-5);
  front->put_LowOCRConfidence(false);
  front->put_WordNotInDictionary(true);
  front->put_PageContent("Image Only");
  front->put_Languages("German");
  front->put_Dictionary("legal.dic");
  front->put_Workflow("PDF Image Only");
  front->put_NumericOnly(true);
  front->put_AutoPageRotate(true);
  front->put_WorkgroupHub("/hub");
  front->put_WatchedFolder("/hub/in");
  front->put_OutputFolder("/hub/out");
  front->put_OutputMachine("PC1");
  // The version 3 default is True, so False here shows whether a load really brought back the
  // stored value.
  front->put_WaitForPDFStatus(false);
  front->put_DeleteHungDoc(true);
  front->put_InputImageType(997);
  front->get_AuthorHeaderLink()->put_SourceType(orvane::VRK_REL_INDEXFIELD);
  front->get_AuthorHeaderLink()->put_Source("Vendor");
  // The destination is the same constant under which the release data test supplies the header's
  // value.
  front->get_AuthorHeaderLink()->put_Destination(kAuthorHeaderLink);
  front->get_KeywordsHeaderLink()->put_SourceType(orvane::VRK_REL_TEXTCONSTANT);
  front->get_KeywordsHeaderLink()->put_Source("invoice");
  front->get_KeywordsHeaderLink()->put_Destination(kKeywordsHeaderLink);
  auto setup = newSetup();
  // Saves into the collections owned by the setup, so the returned setup holds everything a test
  // needs and the front object can go.
  front->SetupSave(setup->CustomProperties().get(), setup->Links().get());
  return setup;
}

// Saves fresh objects without restoring defaults or setting anything but the version, so the list
// of keys depends on the version alone and not on which settings were filled in.
TEST(clsQORPdfFrontStoreTest, SavesTheKeysOfItsVersionInOrder) {
  const Strings v2 = {"PDF Output Format Type", "PDF Accuracy",       "PDF Language",        "PDF Mixed Case",
                      "PDF Orientation 0",      "PDF Orientation 90", "PDF Orientation 180", "PDF Orientation 270"};
  const Strings v3 = {"PDF Page Content",     "PDF Languages",        "PDF Dictionary",      "PDF Workflow",
                      "PDF Mixed Alpha Numeric", "PDF Numeric Only",  "PDF Create Thumbnails", "PDF Embed Fonts",
                      "PDF Enable Links",     "PDF Enable Structure", "PDF Auto Page Rotate", "PDF Workgroup Hub",
                      "PDF Watched Folder",   "PDF Output Folder",    "PDF Output Machine",  "PDF Wait For Status",
                      "PDF Delete Doc",       "PDF Input Image Type"};
  // The version is matched exactly: "4" has no keys of its own, and " 2" with its leading space is
  // not taken for "2", so both end up with the six common keys.
  const std::pair<const char*, Strings> cases[] = {
      {"3", plus(kCommonKeys, v3)}, {"2", plus(kCommonKeys, v2)}, {"4", kCommonKeys}, {" 2", kCommonKeys}};
  for (const auto& [version, keys] : cases) {
    auto setup = newSetup();
    newFront(version)->SetupSave(setup->CustomProperties().get(), setup->Links().get());
    EXPECT_EQ(keysOf(*setup->CustomProperties()), keys) << version;
  }
}

// Each setting of a version flipped alone: it is written under its own key as
// text, every other key keeps its value, and a load brings back exactly that.
TEST(clsQORPdfFrontStoreTest, EachSettingHasItsOwnKeyBothWays) {
  // One setting: the property name used for late-bound access, the key it is stored under, and two
  // texts that must differ so that a flip can be seen. The base text is just a starting value and
  // need not be the default.
  struct Row {
    const char* field;
    const char* key;
    const char* base;
    const char* flipped;
    const char* version;  // nullptr: every version
  };
  // A new setting needs a row here, with the version that writes it. The texts must be spelled as
  // a save writes them, for instance "True" and not "true", because they are compared literally
  // with the stored value.
  const Row rows[] = {
      {"Enabled", "PDF Enabled", "False", "True", nullptr},
      {"LowOCRConfidence", "PDF Low OCR Confidence", "False", "True", nullptr},
      {"WordNotInDictionary", "PDF Word Not In Dictionary", "False", "True", nullptr},
      {"LowFontConfidence", "PDF Low Font Confidence", "False", "True", nullptr},
      {"ConfidenceThreshold", "PDF Confidence Threshold", "95", "-5", nullptr},
      {"OutputFormatType", "PDF Output Format Type", "1", "3", "2"},
      {"Accuracy", "PDF Accuracy", "4", "16", "2"},
      {"Language", "PDF Language", "1", "7", "2"},
      {"MixedCase", "PDF Mixed Case", "False", "True", "2"},
      {"Orientation0", "PDF Orientation 0", "False", "True", "2"},
      {"Orientation90", "PDF Orientation 90", "False", "True", "2"},
      {"Orientation180", "PDF Orientation 180", "False", "True", "2"},
      {"Orientation270", "PDF Orientation 270", "False", "True", "2"},
      {"PageContent", "PDF Page Content", "Formatted Text & Graphics", "Image Only", "3"},
      {"Languages", "PDF Languages", "English (US)", "German", "3"},
      {"Dictionary", "PDF Dictionary", "", "legal.dic", "3"},
      {"Workflow", "PDF Workflow", "WF1", "PDF Image Only", "3"},
      {"MixedAlphaNumeric", "PDF Mixed Alpha Numeric", "False", "True", "3"},
      {"NumericOnly", "PDF Numeric Only", "False", "True", "3"},
      {"CreateThumbnails", "PDF Create Thumbnails", "False", "True", "3"},
      {"EmbedFonts", "PDF Embed Fonts", "False", "True", "3"},
      {"EnableLinks", "PDF Enable Links", "False", "True", "3"},
      {"EnableStructure", "PDF Enable Structure", "False", "True", "3"},
      {"AutoPageRotate", "PDF Auto Page Rotate", "False", "True", "3"},
      {"WorkgroupHub", "PDF Workgroup Hub", "/hub", "/hub2", "3"},
      {"WatchedFolder", "PDF Watched Folder", "/hub/in", "/hub2/in", "3"},
      {"OutputFolder", "PDF Output Folder", "/hub/out", "/hub2/out", "3"},
      {"OutputMachine", "PDF Output Machine", "PC1", "PC2", "3"},
      {"WaitForPDFStatus", "PDF Wait For Status", "False", "True", "3"},
      {"DeleteHungDoc", "PDF Delete Doc", "False", "True", "3"},
      {"InputImageType", "PDF Input Image Type", "995", "998", "3"},
  };
  // Five rows are shared, eight belong to version 2 and eighteen to version 3, which makes 13
  // passes for "2" and 23 for "3".
  for (const std::string version : {"2", "3"}) {
    std::vector<const Row*> used;
    // The right-hand side is a std::string, so this compares the characters and not the pointers.
    for (const Row& r : rows)
      if (!r.version || r.version == version) used.push_back(&r);
    for (const Row* flipped : used) {
      SCOPED_TRACE(std::string(flipped->field) + " flipped under version " + version);
      auto front = newFront(version);
      // Sets each row in use, not just the flipped one, so the result doesn't rest on what a new
      // object starts with. The values go in as text, and the late-bound call has to turn "95" or
      // "True" into the property's own type.
      for (const Row* r : used)
        rt::setProperty(front.get(), r->field, rt::Variant(std::string(r == flipped ? r->flipped : r->base)));
      auto setup = newSetup();
      // A null links collection is accepted by a save, which then writes just the custom
      // properties.
      front->SetupSave(setup->CustomProperties().get(), nullptr);
      // Created without a version, so the version checked below can come from nowhere but the
      // stored key.
      auto loaded = newFront();
      loaded->SetupLoad(setup->CustomProperties().get(), nullptr, nullptr);
      EXPECT_EQ(loaded->get_DrumethVersion(), version);
      for (const Row* r : used) {
        const char* expected = r == flipped ? r->flipped : r->base;
        // Checking the stored text as well as the loaded property matters: if two keys were
        // swapped in both save and load, the round trip alone would still pass.
        EXPECT_EQ(valueOf(*setup->CustomProperties(), r->key), expected) << r->key;
        EXPECT_EQ(rt::CStr(rt::getProperty(loaded.get(), r->field)), expected) << r->field;
      }
    }
  }
}

// Pins the stored format. Switches become "True" or "False" and numbers become decimal text with
// their sign, as with -5.
TEST(clsQORPdfFrontStoreTest, WritesTextsSwitchesAndNumbersAsText) {
  auto setup = savedVersion3Setup();
  auto cp = setup->CustomProperties();
  EXPECT_EQ(valueOf(*cp, "Drumeth Version"), "3");
  EXPECT_EQ(valueOf(*cp, "PDF Enabled"), "True");
  EXPECT_EQ(valueOf(*cp, "PDF Low OCR Confidence"), "False");
  EXPECT_EQ(valueOf(*cp, "PDF Confidence Threshold"), "-5");
  EXPECT_EQ(valueOf(*cp, "PDF Page Content"), "Image Only");
  EXPECT_EQ(valueOf(*cp, "PDF Input Image Type"), "997");
  // Only the linked headers, with source, source type and destination.
  EXPECT_EQ(linkRows(*setup), (std::vector<LinkRow>{{"Vendor", orvane::VRK_REL_INDEXFIELD, kAuthorHeaderLink},
                                                    {"invoice", orvane::VRK_REL_TEXTCONSTANT, kKeywordsHeaderLink}}));
}

TEST(clsQORPdfFrontStoreTest, UnlinkingAHeaderRemovesItsEarlierLink) {
  auto setup = savedVersion3Setup();
  // A link that belongs to none of the headers, added to show that a save leaves foreign links
  // alone.
  addLinks(*setup, {{"Amount", orvane::VRK_REL_INDEXFIELD, "Other"}});
  auto front = newFront();
  front->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), nullptr);
  // Setting the source type to undefined is how a header is unlinked. The save goes into the same
  // collection it was loaded from, so the old author row has to be taken out and not merely
  // skipped.
  front->get_AuthorHeaderLink()->put_SourceType(orvane::VRK_REL_UNDEFINED_LINK);
  front->SetupSave(setup->CustomProperties().get(), setup->Links().get());
  EXPECT_EQ(linkRows(*setup), (std::vector<LinkRow>{{"invoice", orvane::VRK_REL_TEXTCONSTANT, kKeywordsHeaderLink},
                                                    {"Amount", orvane::VRK_REL_INDEXFIELD, "Other"}}));

  auto reloaded = newFront();
  reloaded->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), nullptr);
  EXPECT_EQ(reloaded->get_AuthorHeaderLink()->get_SourceType(), orvane::VRK_REL_UNDEFINED_LINK);
  EXPECT_EQ(reloaded->get_AuthorHeaderLink()->get_Source(), "");
  // An unlinked header still carries its destination name after a load; the source type is what
  // tells linked from unlinked.
  EXPECT_EQ(reloaded->get_AuthorHeaderLink()->get_Destination(), kAuthorHeaderLink);
}

TEST(clsQORPdfFrontStoreTest, SetupRoundTripRestoresSettingsAndLinks) {
  auto setup = savedVersion3Setup();
  // Starts with the wrong version on purpose: the load must replace "2" with the stored "3" before
  // it picks the keys to read.
  auto front = newFront("2");
  front->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), nullptr);
  EXPECT_EQ(front->get_DrumethVersion(), "3");
  EXPECT_TRUE(front->get_Enabled());
  EXPECT_EQ(front->get_ConfidenceThreshold(), -5);
  EXPECT_FALSE(front->get_LowOCRConfidence());
  EXPECT_TRUE(front->get_WordNotInDictionary());
  EXPECT_EQ(front->get_PageContent(), "Image Only");
  EXPECT_EQ(front->get_Languages(), "German");
  EXPECT_EQ(front->get_Dictionary(), "legal.dic");
  EXPECT_EQ(front->get_Workflow(), "PDF Image Only");
  EXPECT_TRUE(front->get_NumericOnly());
  EXPECT_TRUE(front->get_AutoPageRotate());
  // Not set by the helper, so this is the version 3 default after its trip through the setup.
  EXPECT_FALSE(front->get_EmbedFonts());
  EXPECT_EQ(front->get_WorkgroupHub(), "/hub");
  EXPECT_EQ(front->get_WatchedFolder(), "/hub/in");
  EXPECT_EQ(front->get_OutputFolder(), "/hub/out");
  EXPECT_EQ(front->get_OutputMachine(), "PC1");
  EXPECT_FALSE(front->get_WaitForPDFStatus());
  EXPECT_TRUE(front->get_DeleteHungDoc());
  EXPECT_EQ(front->get_InputImageType(), 997);
  EXPECT_EQ(front->get_AuthorHeaderLink()->get_Source(), "Vendor");
  EXPECT_EQ(front->get_AuthorHeaderLink()->get_SourceType(), orvane::VRK_REL_INDEXFIELD);
  EXPECT_EQ(front->get_KeywordsHeaderLink()->get_Source(), "invoice");
  // The title was never linked and so has no row in the setup, yet its destination is filled in.
  EXPECT_EQ(front->get_TitleHeaderLink()->get_SourceType(), orvane::VRK_REL_UNDEFINED_LINK);
  EXPECT_EQ(front->get_TitleHeaderLink()->get_Destination(), kTitleHeaderLink);

  // Version 2 round trip of its own fields.
  auto v2 = newFront("2");
  v2->RestoreDefaults();
  v2->put_OutputFormatType(3);
  v2->put_Accuracy(16);
  v2->put_Language(7);
  v2->put_MixedCase(true);
  // Restoring the version 2 defaults turns this one on, so it is switched off here to give the
  // load something to prove.
  v2->put_Orientation0(false);
  v2->put_Orientation270(true);
  auto setup2 = newSetup();
  v2->SetupSave(setup2->CustomProperties().get(), nullptr);
  auto loaded = newFront();
  loaded->SetupLoad(setup2->CustomProperties().get(), nullptr, nullptr);
  EXPECT_EQ(loaded->get_OutputFormatType(), 3);
  EXPECT_EQ(loaded->get_Accuracy(), 16);
  EXPECT_EQ(loaded->get_Language(), 7);
  EXPECT_TRUE(loaded->get_MixedCase());
  EXPECT_FALSE(loaded->get_Orientation0());
  EXPECT_TRUE(loaded->get_Orientation270());
}

TEST(clsQORPdfFrontStoreTest, ReleaseDataGivesTheHeaderValuesNamedAfterTheLinks) {
  auto setup = savedVersion3Setup();
  // Title and subject are left out on purpose, and "Other" matches no header and must be ignored.
  auto data = newReleaseData({{kAuthorHeaderLink, "ACME Ltd"}, {kKeywordsHeaderLink, "invoice"}, {"Other", "x"}});
  for (const rt::Variant& v : setup->CustomProperties()->enumerate()) {
    auto p = rt::queryInterface<orvane::ReleaseCustomProperty>(v.asObject());
    data->CustomProperties()->Add(p->get_Name(), p->get_Value());
  }
  auto front = newFront();
  // With a values collection given, a header that has no value in it is cleared, so this text must
  // not survive the load.
  front->put_TitleHeaderValue("stale");
  front->SetupLoad(data->CustomProperties().get(), nullptr, data->Values().get());
  EXPECT_EQ(front->get_Workflow(), "PDF Image Only");
  EXPECT_EQ(front->get_AuthorHeaderValue(), "ACME Ltd");
  EXPECT_EQ(front->get_TitleHeaderValue(), "");
  EXPECT_EQ(front->get_SubjectHeaderValue(), "");
  EXPECT_EQ(front->get_KeywordsHeaderValue(), "invoice");

  // Without links and values the header values stay as they were.
  front->put_AuthorHeaderValue("kept");
  front->SetupLoad(data->CustomProperties().get(), nullptr, nullptr);
  EXPECT_EQ(front->get_AuthorHeaderValue(), "kept");
  EXPECT_EQ(front->get_Workflow(), "PDF Image Only");
}

TEST(clsQORPdfFrontStoreTest, AMissingKeyRestoresDefaultsAndEndsTheLoad) {
  auto setup = savedVersion3Setup();
  // This is the last key a version 3 save writes, so all the others have been read by the time the
  // load fails. That makes it plain which settings the defaults overwrite and which they leave.
  setup->CustomProperties()->Remove(rt::Variant("PDF Input Image Type"));
  auto data = newReleaseData({{kAuthorHeaderLink, "ACME Ltd"}});
  auto front = newFront();
  front->put_AuthorHeaderValue("before");
  // The load returns normally despite the missing key; the failure shows in the settings and not
  // as an error to the caller.
  front->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), data->Values().get());
  // Read before the failure and not reset by the defaults.
  EXPECT_TRUE(front->get_Enabled());
  EXPECT_EQ(front->get_WorkgroupHub(), "/hub");
  EXPECT_EQ(front->get_WatchedFolder(), "/hub/in");
  EXPECT_EQ(front->get_OutputFolder(), "/hub/out");
  EXPECT_EQ(front->get_OutputMachine(), "PC1");
  // Defaults of version 3.
  EXPECT_EQ(front->get_ConfidenceThreshold(), 95);
  EXPECT_TRUE(front->get_LowOCRConfidence());
  EXPECT_FALSE(front->get_WordNotInDictionary());
  EXPECT_EQ(front->get_PageContent(), "Formatted Text & Graphics");
  EXPECT_EQ(front->get_Languages(), "English (US)");
  EXPECT_EQ(front->get_Dictionary(), "");
  EXPECT_EQ(front->get_Workflow(), "");
  EXPECT_FALSE(front->get_NumericOnly());
  EXPECT_FALSE(front->get_AutoPageRotate());
  EXPECT_TRUE(front->get_WaitForPDFStatus());
  EXPECT_FALSE(front->get_DeleteHungDoc());
  EXPECT_EQ(front->get_InputImageType(), 0);
  // No links copied, no value read.
  EXPECT_EQ(front->get_AuthorHeaderLink()->get_SourceType(), orvane::VRK_REL_UNDEFINED_LINK);
  EXPECT_EQ(front->get_AuthorHeaderValue(), "before");
}

TEST(clsQORPdfFrontStoreTest, SwitchesReadAnyLetterCaseOrANumber) {
  const std::pair<const char*, bool> good[] = {{"true", true}, {"FALSE", false}, {"-1", true}, {"0", false}};
  for (const auto& [text, expected] : good) {
    auto setup = newSetup();
    // Version "4" stores just the common keys, which keeps the setup small while still letting the
    // load run to its end.
    newFront("4")->SetupSave(setup->CustomProperties().get(), nullptr);
    // Adding under a name that exists replaces its value, so the load meets this text and not the
    // one saved before.
    setup->CustomProperties()->Add("PDF Enabled", text);
    auto front = newFront();
    // Starts from the opposite value, so the check can pass only if the load really assigned the
    // switch.
    front->put_Enabled(!expected);
    front->SetupLoad(setup->CustomProperties().get(), nullptr, nullptr);
    EXPECT_EQ(front->get_Enabled(), expected) << text;
  }
}

TEST(clsQORPdfFrontStoreTest, ABadValueStopsTheLoadAtItsKey) {
  // "yes" is no switch: Enabled keeps its value, the threshold and switches get defaults.
  auto setup = savedVersion3Setup();
  setup->CustomProperties()->Add("PDF Enabled", "yes");
  auto front = newFront();
  front->put_Enabled(false);
  // 7 is neither the stored -5 nor the default 95, so the 95 expected below shows that the
  // defaults were applied.
  front->put_ConfidenceThreshold(7);
  front->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), nullptr);
  EXPECT_FALSE(front->get_Enabled());
  // The version key is read before the bad one, so it keeps its stored value and selects the
  // defaults.
  EXPECT_EQ(front->get_DrumethVersion(), "3");
  EXPECT_EQ(front->get_ConfidenceThreshold(), 95);
  EXPECT_EQ(front->get_Workflow(), "");

  // A threshold that does not fit 16 bits is a bad value too.
  setup->CustomProperties()->Add("PDF Enabled", "True");
  // The largest signed 16-bit number is 32767, so 40000 can't be held. The enabled switch comes
  // earlier in the order and is kept as True, while the threshold falls back to 95.
  setup->CustomProperties()->Add("PDF Confidence Threshold", "40000");
  front->SetupLoad(setup->CustomProperties().get(), nullptr, nullptr);
  EXPECT_TRUE(front->get_Enabled());
  EXPECT_EQ(front->get_ConfidenceThreshold(), 95);
}

// With no keys at all the load fails at the first one, so the object keeps the version it had, and
// the version 2 defaults apply, with orientation 0 turned on.
TEST(clsQORPdfFrontStoreTest, ASetupNeverSavedLeavesPdfReleaseOff) {
  auto setup = newSetup();
  auto front = newFront("2");
  front->SetupLoad(setup->CustomProperties().get(), setup->Links().get(), nullptr);
  EXPECT_FALSE(front->get_Enabled());
  EXPECT_EQ(front->get_DrumethVersion(), "2");
  EXPECT_TRUE(front->get_Orientation0());
  EXPECT_EQ(front->get_AuthorHeaderLink()->get_Destination(), kAuthorHeaderLink);
  // Nothing for custom properties is no failure either.
  EXPECT_NO_THROW(front->SetupLoad(nullptr, nullptr, nullptr));
  // Saving is stricter than loading: without a collection to write to it raises an error, where a
  // load returns quietly.
  EXPECT_EQ(raisedBy([&] { front->SetupSave(nullptr, nullptr); }).number(), rt::err::ObjectNotSet);
}

TEST(clsQORPdfFrontStoreTest, AnEmptyHubTakesTheUsersDefaultHub) {
  auto setup = savedVersion3Setup();
  setup->CustomProperties()->Add("PDF Workgroup Hub", "");
  // The default hub lives in the user's settings, outside the setup, so it has to be written
  // before the load that should find it.
  sys::SaveSetting("pdfserv4", "Drumeth", "WorkGroupHub", "/srv/hub");
  auto front = newFront();
  front->SetupLoad(setup->CustomProperties().get(), nullptr, nullptr);
  // Removed straight after the load, because the second half of the test relies on there being no
  // default and other tests could pick it up.
  sys::DeleteSetting("pdfserv4");
  EXPECT_EQ(front->get_WorkgroupHub(), "/srv/hub");
  // The last key was reached, so an empty hub doesn't count as a bad value and doesn't end the
  // load.
  EXPECT_EQ(front->get_InputImageType(), 997);
  // The default goes into the loaded object alone; the setup keeps its empty value until someone
  // saves.
  EXPECT_EQ(valueOf(*setup->CustomProperties(), "PDF Workgroup Hub"), "");

  // Without a default the hub stays empty and the load goes on.
  auto without = newFront();
  without->SetupLoad(setup->CustomProperties().get(), nullptr, nullptr);
  EXPECT_EQ(without->get_WorkgroupHub(), "");
  EXPECT_EQ(without->get_InputImageType(), 997);
}

TEST(clsQORPdfFrontStoreTest, LateBoundSaveAndLoadTakeReleaseObjects) {
  auto setup = savedVersion3Setup();
  auto front = newFront();
  // Calls by name with variants, the way a script would. The third argument holds an object
  // reference that is null, standing for no values, and must be accepted as such.
  rt::callMethod(front.get(), "SetupLoad",
                 {rt::Variant(setup->CustomProperties()), rt::Variant(setup->Links()), rt::Variant(rt::Ref<rt::Object>())});
  EXPECT_EQ(front->get_Workflow(), "PDF Image Only");
  auto copy = newSetup();
  rt::callMethod(front.get(), "SetupSave", {rt::Variant(copy->CustomProperties()), rt::Variant(copy->Links())});
  // A setup saved by name must have the same keys in the same order as one saved through the typed
  // call.
  EXPECT_EQ(keysOf(*copy->CustomProperties()), keysOf(*setup->CustomProperties()));
  // The links collection is an object, but not the kind expected in first place, so the call must
  // be refused with a type mismatch.
  EXPECT_EQ(raisedBy([&] { rt::callMethod(front.get(), "SetupSave", {rt::Variant(copy->Links())}); }).number(),
            rt::err::TypeMismatch);
}

}  // namespace
}  // namespace pdfserv

// The validation: the first failing rule, its number, source and text.
#include <functional>

#include <gtest/gtest.h>

#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"

namespace pdfserv {
namespace {

using qorlib::testing::raisedBy;
using Edit = std::function<void(_clsQORPdfFront&)>;

// A version-3 setting that passes every rule; a case changes what it tests.
rt::Ref<_clsQORPdfFront> validVersion3() {
  // The order matters: RestoreDefaults looks at the version text, so that is set first, and it
  // empties the workflow, so that is set afterwards. The defaults supply a threshold of 95 and a
  // page content other than "Image Only"; the hub, folders and image type have no default and must
  // be given here.
  auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  front->put_DrumethVersion("3");
  front->RestoreDefaults();
  front->put_WorkgroupHub("/hub");
  front->put_WatchedFolder("/hub/in");
  front->put_OutputFolder("/hub/out");
  front->put_Workflow("Invoices");
  front->put_InputImageType(995);
  return front;
}

// Gives 0 when the validation raises nothing, which is how the tables below express a valid
// setting.
int32_t codeOf(_clsQORPdfFront& front) { return raisedBy([&] { front.SetupValidate(); }).number(); }

struct Case {
  const char* what;
  // Applied to a fresh valid object, so the error seen comes from this change alone.
  Edit edit;
  int32_t code;  // 0: valid
};

TEST(clsQORPdfFrontValidateTest, Version3RulesInTheirOrder) {
  // The rules run in the order threshold, hub, watched folder, output folder, workflow, image
  // only, image type. Cases named "before" break two rules at once and expect the number of the
  // earlier one; reordering the checks would change which error the user sees first.
  const Case cases[] = {
      {"valid", [](auto&) {}, 0},
      {"threshold 1", [](auto& f) { f.put_ConfidenceThreshold(1); }, 0},
      {"threshold 100", [](auto& f) { f.put_ConfidenceThreshold(100); }, 0},
      {"threshold 0", [](auto& f) { f.put_ConfidenceThreshold(0); }, QOR_ERR_CONFIDENCE_THRESHOLD},
      {"threshold 101", [](auto& f) { f.put_ConfidenceThreshold(101); }, QOR_ERR_CONFIDENCE_THRESHOLD},
      {"threshold before hub",
       [](auto& f) {
         // The hub is missing as well, but the threshold is checked first and its number is
         // raised.
         f.put_ConfidenceThreshold(-5);
         f.put_WorkgroupHub("");
       },
       QOR_ERR_CONFIDENCE_THRESHOLD},
      {"no hub", [](auto& f) { f.put_WorkgroupHub(""); }, QOR_ERR_WORKGROUP_HUB},
      {"a blank is a hub", [](auto& f) { f.put_WorkgroupHub(" "); }, 0},
      {"placeholder workflow is a missing hub",
       [](auto& f) { f.put_Workflow("<Workgroup hub missing or invalid>"); }, QOR_ERR_WORKGROUP_HUB},
      {"no watched folder", [](auto& f) { f.put_WatchedFolder(""); }, QOR_ERR_WATCH_FOLDER},
      {"hub before watched folder",
       [](auto& f) {
         // The later rule's field is cleared first, so the result depends on the order of the
         // checks and not on the order of the assignments.
         f.put_WatchedFolder("");
         f.put_WorkgroupHub("");
       },
       QOR_ERR_WORKGROUP_HUB},
      {"no output folder", [](auto& f) { f.put_OutputFolder(""); }, QOR_ERR_OUTPUT_FOLDER},
      {"watched folder before output folder",
       [](auto& f) {
         f.put_OutputFolder("");
         f.put_WatchedFolder("");
       },
       static_cast<int32_t>(0x80040219u)},
      {"output folder before workflow",
       [](auto& f) {
         f.put_Workflow("");
         f.put_OutputFolder("");
       },
       static_cast<int32_t>(0x8004021Au)},
      {"workflow before image only",
       [](auto& f) {
         // An empty workflow also differs from the one that "Image Only" needs, so both rules fail
         // here; the missing workflow is reported.
         f.put_PageContent("Image Only");
         f.put_Workflow("");
       },
       static_cast<int32_t>(0x8004021Cu)},
      {"image only before image type",
       [](auto& f) {
         // The workflow is still "Invoices", so the image only rule fails too and hides the bad
         // image type.
         f.put_InputImageType(994);
         f.put_PageContent("Image Only");
       },
       static_cast<int32_t>(0x8004021Du)},
      {"no workflow", [](auto& f) { f.put_Workflow(""); }, QOR_ERR_WORKFLOW},
      {"image only needs its workflow", [](auto& f) { f.put_PageContent("Image Only"); }, QOR_ERR_PDF_IMAGE_ONLY},
      {"workflow name letter case counts",
       [](auto& f) {
         // Differs from the required name in letter case alone, and is refused.
         f.put_PageContent("Image Only");
         f.put_Workflow("pdf image only");
       },
       QOR_ERR_PDF_IMAGE_ONLY},
      {"image only with its workflow",
       [](auto& f) {
         f.put_PageContent("Image Only");
         f.put_Workflow("PDF Image Only");
       },
       0},
      {"image type 994", [](auto& f) { f.put_InputImageType(994); }, QOR_ERR_PDF_BAD_IMAGE_FORMAT},
      {"image type 999", [](auto& f) { f.put_InputImageType(999); }, 0},
      {"output machine and header links are not checked",
       [](auto& f) {
         // Neither an empty machine name nor a source type of 77 stops the validation, so a caller
         // cannot rely on SetupValidate to have checked them.
         f.put_OutputMachine("");
         f.get_TitleHeaderLink()->put_SourceType(77);
       },
       0},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps the edits from adding up.
    auto front = validVersion3();
    c.edit(*front);
    EXPECT_EQ(codeOf(*front), c.code) << c.what;
  }
}

TEST(clsQORPdfFrontValidateTest, Version2ChecksOrientationFirstThenThreshold) {
  // RestoreDefaults is not called, so all four orientations are off and the threshold of 0 breaks
  // the second rule at the same time.
  auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  front->put_DrumethVersion("2");
  front->put_ConfidenceThreshold(0);
  EXPECT_EQ(codeOf(*front), QOR_ERR_NO_ORIENTATION);
  // One orientation is enough, and it need not be the default one.
  front->put_Orientation180(true);
  EXPECT_EQ(codeOf(*front), QOR_ERR_CONFIDENCE_THRESHOLD);
  front->put_ConfidenceThreshold(50);
  // Hub, folders and workflow are still empty here: those rules apply to version 3 and not to
  // version 2.
  EXPECT_EQ(codeOf(*front), 0);
  // The version is read as a number, so a padded "2" is version 2 here.
  front->put_DrumethVersion(" 2");
  // The threshold is still a valid 50, so the orientation is the one rule left to fail.
  front->put_Orientation180(false);
  EXPECT_EQ(codeOf(*front), QOR_ERR_NO_ORIENTATION);
}

TEST(clsQORPdfFrontValidateTest, OtherVersionsPassAndANonNumberFailsConversion) {
  auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  front->put_DrumethVersion("4");
  // A threshold of 0 fails under versions 2 and 3, so passing shows that no rule is applied to
  // version 4.
  front->put_ConfidenceThreshold(0);
  EXPECT_TRUE(front->SetupValidate().isEmpty());
  // Neither text converts to a number, so the validation stops with the runtime's own type
  // mismatch before any settings rule is reached.
  for (const char* version : {"", "three"}) {
    front->put_DrumethVersion(version);
    EXPECT_EQ(codeOf(*front), rt::err::TypeMismatch) << version;
  }
}

TEST(clsQORPdfFrontValidateTest, RaisesWithItsSourceAndTheGlobalObjectsText) {
  auto front = validVersion3();
  front->put_ConfidenceThreshold(0);
  rt::Error e = raisedBy([&] { front->SetupValidate(); });
  EXPECT_EQ(e.source(), "clsQORPdfFront.SetupValidate");
  EXPECT_EQ(e.description(), "Invalid Confidence Threshold.  Valid range is 1 - 100 (%).");
}

// The panels map these numbers to the control they focus: each rule's number
// and text as they stand.
TEST(clsQORPdfFrontValidateTest, EachRuleRaisesItsOwnNumberAndText) {
  struct Rule {
    const char* what;
    Edit edit;
    // Unsigned, because these numbers have the top bit set and do not fit a signed 32-bit literal;
    // the comparison below casts them.
    uint32_t number;
    const char* text;
  };
  // Numbers and texts are written out instead of using the named constants, so a changed constant
  // fails here.
  const Rule rules[] = {
      {"no orientation",
       [](auto& f) {
         // The object was prepared as version 3, and its defaults leave the version 2 orientations
         // off. Changing the version is therefore enough to bring in the orientation rule.
         f.put_DrumethVersion("2");
         f.put_Orientation0(false);
       },
       0x8004020Cu, "You must select at least one PDF orientation."},
      {"threshold", [](auto& f) { f.put_ConfidenceThreshold(101); }, 0x80040203u,
       "Invalid Confidence Threshold.  Valid range is 1 - 100 (%)."},
      {"hub", [](auto& f) { f.put_WorkgroupHub(""); }, 0x80040218u, "You must select an Folvex Capture workgroup."},
      {"watched folder", [](auto& f) { f.put_WatchedFolder(""); }, 0x80040219u,
       "You must select an Folvex Capture watched folder."},
      {"output folder", [](auto& f) { f.put_OutputFolder(""); }, 0x8004021Au,
       "The PDFOutputFolder property has not been set."},
      {"workflow", [](auto& f) { f.put_Workflow(""); }, 0x8004021Cu,
       "Workflow is required to return status during release."},
      {"image only", [](auto& f) { f.put_PageContent("Image Only"); }, 0x8004021Du,
       "Workflow named 'PDF Image Only' is required.  Please create a workflow named 'PDF Image Only' for the "
       "selected Workgroup hub."},
      {"image type", [](auto& f) { f.put_InputImageType(994); }, 0x8004021Eu,
       "Invalid PDFInputImageType property selected. Valid selections are: QOR_FORMAT_PDF_SINGLE; "
       "QOR_FORMAT_PDF_MULTI; QOR_FORMAT_PDF_JPEG; QOR_FORMAT_PDF_PCX."},
  };
  for (const Rule& r : rules) {
    auto front = validVersion3();
    r.edit(*front);
    const rt::Error e = raisedBy([&] { front->SetupValidate(); });
    EXPECT_EQ(e.number(), static_cast<int32_t>(r.number)) << r.what;
    // The source is the same for all rules, so a caller can tell them apart by number but not by
    // source.
    EXPECT_EQ(e.source(), "clsQORPdfFront.SetupValidate") << r.what;
    EXPECT_EQ(e.description(), r.text) << r.what;
  }
}

}  // namespace
}  // namespace pdfserv

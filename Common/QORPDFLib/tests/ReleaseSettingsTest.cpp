// What the release entry hands its back end: every setting of the engine
// version, one at a time set away from its default, must arrive in its own
// back-end field and in no other.
#include "Common/QORPDFLib/ReleaseSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Runtime/ClassRegistry.h"

namespace pdfserv {
namespace {

// One setting's test case. The getter and the expected value are both text, so that flags, numbers
// and strings fit in one list and compare the same way.
struct Row {
  const char* field;                                      // the back end's field
  // The second parameter is the document id, which reaches the copy as an argument of its own and
  // not through the front object.
  std::function<void(_clsQORPdfFront&, int32_t&)> set;   // a value away from the default
  std::function<std::string(const clsQORPdfBack&)> read;
  // Must equal what `read` returns once `set` has run and the settings are copied, and must differ
  // from the version's default.
  std::string expected;
};

std::string flag(bool b) { return b ? "True" : "False"; }

// The field name serves as both label and member access, so the two cannot drift apart. The
// lambdas capture nothing, so `value` has to be a literal or constant, not a local variable.
#define TEXT_ROW(field, put, value) \
  Row { #field, [](_clsQORPdfFront& f, int32_t&) { f.put(value); }, [](const clsQORPdfBack& b) { return b.field; }, value }
// The setter is named separately because it need not match the field: DeleteOnHung is set through
// put_DeleteHungDoc.
#define FLAG_ROW(field, put, value)                                                                  \
  Row {                                                                                              \
    #field, [](_clsQORPdfFront& f, int32_t&) { f.put(value); },                                     \
        [](const clsQORPdfBack& b) { return flag(b.field); }, flag(value)                            \
  }
// Both sides go through std::to_string, so int16_t{42} is expected back as "42".
#define NUMBER_ROW(field, put, value)                                                                \
  Row {                                                                                              \
    #field, [](_clsQORPdfFront& f, int32_t&) { f.put(value); },                                     \
        [](const clsQORPdfBack& b) { return std::to_string(b.field); }, std::to_string(value)        \
  }

// The header values go to the back end whatever the engine.
std::vector<Row> withHeaders(std::vector<Row> rows) {
  rows.push_back(TEXT_ROW(AuthorHeaderValue, put_AuthorHeaderValue, "A. Author"));
  rows.push_back(TEXT_ROW(TitleHeaderValue, put_TitleHeaderValue, "Invoice 77"));
  rows.push_back(TEXT_ROW(SubjectHeaderValue, put_SubjectHeaderValue, "Billing"));
  rows.push_back(TEXT_ROW(KeywordsHeaderValue, put_KeywordsHeaderValue, "paid; 2026"));
  return rows;
}

// Flags set to false here are those the version's defaults switch on. OCDocID is written out by
// hand because its setter fills the id instead of calling the front object. Only listed fields are
// read back, so a new setting needs its own row.
std::vector<Row> engine3Rows() {
  return withHeaders({
      TEXT_ROW(PageContent, put_PageContent, "Searchable Image (Exact)"),
      TEXT_ROW(Languages, put_Languages, "German"),
      TEXT_ROW(Dictionary, put_Dictionary, "Legal"),
      TEXT_ROW(Workflow, put_Workflow, "WF9"),
      FLAG_ROW(LowOCRConfidence, put_LowOCRConfidence, false),
      NUMBER_ROW(ConfidenceThreshold, put_ConfidenceThreshold, int16_t{42}),
      FLAG_ROW(LowFontConfidence, put_LowFontConfidence, false),
      FLAG_ROW(WordNotInDictionary, put_WordNotInDictionary, true),
      FLAG_ROW(MixedAlphaNumeric, put_MixedAlphaNumeric, true),
      FLAG_ROW(NumericOnly, put_NumericOnly, true),
      FLAG_ROW(CreateThumbnails, put_CreateThumbnails, true),
      FLAG_ROW(EmbedFonts, put_EmbedFonts, true),
      FLAG_ROW(EnableLinks, put_EnableLinks, true),
      FLAG_ROW(EnableStructure, put_EnableStructure, true),
      FLAG_ROW(AutoPageRotate, put_AutoPageRotate, true),
      TEXT_ROW(WorkgroupHub, put_WorkgroupHub, "//hubpc/hub"),
      TEXT_ROW(WatchedFolder, put_WatchedFolder, "//hubpc/hub/in"),
      TEXT_ROW(OutputFolder, put_OutputFolder, "//hubpc/hub/out"),
      TEXT_ROW(OutputMachine, put_OutputMachine, "HUBPC"),
      Row{"OCDocID", [](_clsQORPdfFront&, int32_t& id) { id = 1234; },
          [](const clsQORPdfBack& b) { return std::to_string(b.OCDocID); }, "1234"},
      FLAG_ROW(WaitForPDFStatus, put_WaitForPDFStatus, false),
      FLAG_ROW(DeleteOnHung, put_DeleteHungDoc, true),
  });
}

// Four settings, such as ConfidenceThreshold, also stand in the engine 3 list, so their copying is
// checked under both versions.
std::vector<Row> engine2Rows() {
  return withHeaders({
      NUMBER_ROW(Language, put_Language, int32_t{7}),
      FLAG_ROW(Orientation0, put_Orientation0, false),
      FLAG_ROW(Orientation90, put_Orientation90, true),
      FLAG_ROW(Orientation180, put_Orientation180, true),
      FLAG_ROW(Orientation270, put_Orientation270, true),
      NUMBER_ROW(OutputFormatType, put_OutputFormatType, int32_t{1}),
      NUMBER_ROW(Accuracy, put_Accuracy, int32_t{2}),
      FLAG_ROW(LowFontConfidence, put_LowFontConfidence, false),
      NUMBER_ROW(ConfidenceThreshold, put_ConfidenceThreshold, int16_t{42}),
      FLAG_ROW(LowOCRConfidence, put_LowOCRConfidence, false),
      FLAG_ROW(MixedCase, put_MixedCase, true),
      FLAG_ROW(WordNotInDictionary, put_WordNotInDictionary, true),
  });
}

// The back end's fields after a copy from the version's defaults with row
// `changed` (none when negative) set away from its default.
std::vector<std::string> copied(const std::string& version, const std::vector<Row>& rows, int changed) {
  // Both objects are new on each call, so no value carries over from the row tried before.
  auto front = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  front->put_DrumethVersion(version);
  front->RestoreDefaults();
  int32_t id = 0;
  // Has to follow RestoreDefaults, which would otherwise overwrite the changed value. The id stays
  // 0 unless the OCDocID row is the changed one.
  if (changed >= 0) rows[changed].set(*front, id);
  auto back = rt::make<clsQORPdfBack>();
  back->DrumethVersion = std::stoi(version);
  CopySettingsToBack(*front, id, *back);
  std::vector<std::string> fields;
  // Reads every row, not just the changed one, in row order, so that index j means the same field
  // in the result and in `rows`.
  for (const Row& r : rows) fields.push_back(r.read(*back));
  return fields;
}

// Takes one copy with nothing changed as the baseline, then one copy per row, comparing all fields
// each time. The 16 engine 2 rows make 17 copies and 256 comparisons.
void expectEachSettingReachesItsOwnField(const std::string& version, const std::vector<Row>& rows) {
  const std::vector<std::string> defaults = copied(version, rows, -1);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    SCOPED_TRACE(rows[i].field);
    // If the value equalled the default, a setting that was never copied would still pass. A
    // failure here ends the whole loop.
    ASSERT_NE(rows[i].expected, defaults[i]) << "the row must leave the default";
    const std::vector<std::string> fields = copied(version, rows, i);
    // Were Orientation90 (row 2) copied into Orientation180 (row 3), both would be reported: row 2
    // still at its default and row 3 changed.
    for (int j = 0; j < static_cast<int>(rows.size()); ++j)
      EXPECT_EQ(fields[j], j == i ? rows[i].expected : defaults[j]) << "field " << rows[j].field;
  }
}

TEST(ReleaseSettingsTest, EveryEngine3SettingReachesItsOwnBackEndField) {
  const std::vector<Row> rows = engine3Rows();
  expectEachSettingReachesItsOwnField("3", rows);
}

TEST(ReleaseSettingsTest, EveryEngine2SettingReachesItsOwnBackEndField) {
  const std::vector<Row> rows = engine2Rows();
  expectEachSettingReachesItsOwnField("2", rows);
}

}  // namespace
}  // namespace pdfserv

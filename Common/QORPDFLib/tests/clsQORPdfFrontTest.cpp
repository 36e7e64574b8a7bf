// The settings object's fields, defaults and late-bound members.
#include "Common/QORPDFLib/clsQORPdfFront.h"

#include <gtest/gtest.h>

#include <utility>

#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace pdfserv {
namespace {

using qorlib::testing::raisedBy;

// Creation goes through the program identifier, and each call gives a fresh object, so nothing set
// in one test reaches the next.
rt::Ref<_clsQORPdfFront> newFront() { return rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront); }

// The order author, title, subject, keywords matters: expectUnlinkedHeaders pairs these records
// with its names by index. Reading a link also creates its record when there is none yet, so
// calling this on a new object fills all four fields.
std::vector<rt::Ref<qorlib::_QORLink>> headerLinks(_clsQORPdfFront& front) {
  return {front.get_AuthorHeaderLink(), front.get_TitleHeaderLink(), front.get_SubjectHeaderLink(),
          front.get_KeywordsHeaderLink()};
}

// Checks the state RestoreDefaults leaves in the header links: an undefined source and, as
// destination, the constant name of the link's own header. A newly created record has an index
// field as source type and an empty destination, so this check fails on an object whose defaults
// were not restored.
void expectUnlinkedHeaders(_clsQORPdfFront& front) {
  const char* names[] = {kAuthorHeaderLink, kTitleHeaderLink, kSubjectHeaderLink, kKeywordsHeaderLink};
  auto links = headerLinks(front);
  for (size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i]->get_SourceType(), orvane::VRK_REL_UNDEFINED_LINK);
    EXPECT_EQ(links[i]->get_Source(), "");
    EXPECT_EQ(links[i]->get_Destination(), names[i]);
  }
}

TEST(clsQORPdfFrontTest, NewObjectIsEmptyWithLinkRecordsOfTheLinkLibrary) {
  auto front = newFront();
  EXPECT_EQ(front->get_DrumethVersion(), "");
  EXPECT_FALSE(front->get_Enabled());
  EXPECT_EQ(front->get_ConfidenceThreshold(), 0);
  EXPECT_FALSE(front->get_WaitForPDFStatus());
  EXPECT_EQ(front->get_PageContent(), "");
  for (const auto& link : headerLinks(*front)) {
    EXPECT_EQ(link->typeName(), "QORLink");
    EXPECT_EQ(link->get_SourceType(), orvane::VRK_REL_INDEXFIELD);
    EXPECT_EQ(link->get_Destination(), "");
  }
  // A record is created once and then handed out itself, so a panel's edits stick.
  front->get_TitleHeaderLink()->put_Source("Title field");
  EXPECT_EQ(front->get_TitleHeaderLink()->get_Source(), "Title field");
}

TEST(clsQORPdfFrontTest, RestoreDefaultsOfVersion3KeepsHubFoldersAndVersion2Fields) {
  auto front = newFront();
  front->put_DrumethVersion("3");
  front->put_Enabled(true);
  front->put_WorkgroupHub("/hub");
  front->put_WatchedFolder("/hub/in");
  front->put_OutputFolder("/hub/out");
  front->put_OutputMachine("PC1");
  front->put_InputImageType(997);
  front->put_AuthorHeaderValue("Ann");
  front->put_Workflow("Invoices");
  front->put_EmbedFonts(true);
  front->put_DeleteHungDoc(true);
  // Accuracy and Orientation0 belong to version 2, whose defaults are 4 and True. With 16 and
  // False in place, a reset that wrongly included the other version's fields would change both and
  // be noticed.
  front->put_Accuracy(16);
  front->put_Orientation0(false);
  // The record is edited before the reset, so the test shows that RestoreDefaults clears a link
  // already in use and does not merely fill in a new one.
  front->get_AuthorHeaderLink()->put_SourceType(orvane::VRK_REL_BATCHFIELD);
  front->get_AuthorHeaderLink()->put_Source("Vendor");

  front->RestoreDefaults();

  // A new object has 0 here, which SetupValidate refuses under versions 2 and 3; the restored 95
  // lies inside its range of 1 to 100.
  EXPECT_EQ(front->get_ConfidenceThreshold(), 95);
  EXPECT_TRUE(front->get_LowOCRConfidence());
  EXPECT_TRUE(front->get_LowFontConfidence());
  EXPECT_FALSE(front->get_WordNotInDictionary());
  EXPECT_EQ(front->get_PageContent(), "Formatted Text & Graphics");
  EXPECT_EQ(front->get_Languages(), "English (US)");
  EXPECT_EQ(front->get_Workflow(), "");
  // This is off in a new object and nothing else in the test sets it, so the True comes from
  // RestoreDefaults.
  EXPECT_TRUE(front->get_WaitForPDFStatus());
  EXPECT_FALSE(front->get_EmbedFonts());
  EXPECT_FALSE(front->get_DeleteHungDoc());
  expectUnlinkedHeaders(*front);
  // Left alone: version, switch, hub and folders, machine, image type, values,
  // and the other version's fields.
  EXPECT_EQ(front->get_DrumethVersion(), "3");
  EXPECT_TRUE(front->get_Enabled());
  EXPECT_EQ(front->get_WorkgroupHub(), "/hub");
  EXPECT_EQ(front->get_WatchedFolder(), "/hub/in");
  EXPECT_EQ(front->get_OutputFolder(), "/hub/out");
  EXPECT_EQ(front->get_OutputMachine(), "PC1");
  EXPECT_EQ(front->get_InputImageType(), 997);
  EXPECT_EQ(front->get_AuthorHeaderValue(), "Ann");
  EXPECT_EQ(front->get_Accuracy(), 16);
  EXPECT_FALSE(front->get_Orientation0());
}

TEST(clsQORPdfFrontTest, RestoreDefaultsNeedsTheExactVersionText) {
  auto front = newFront();
  front->put_DrumethVersion("2");
  front->RestoreDefaults();
  EXPECT_EQ(front->get_OutputFormatType(), 2);
  EXPECT_EQ(front->get_Language(), 1);
  EXPECT_EQ(front->get_Accuracy(), 4);
  EXPECT_TRUE(front->get_Orientation0());
  EXPECT_FALSE(front->get_Orientation90());
  EXPECT_EQ(front->get_PageContent(), "");

  // The leading blank makes the text differ from "2", so just the common fields and the header
  // links are reset: the threshold becomes 95, while OutputFormatType stays 0 instead of 2 and
  // Orientation0 stays off. SetupValidate reads the version as a number and does treat " 2" as
  // version 2, so this object would then fail there for want of an orientation.
  auto padded = newFront();
  padded->put_DrumethVersion(" 2");
  padded->RestoreDefaults();
  EXPECT_EQ(padded->get_ConfidenceThreshold(), 95);
  EXPECT_EQ(padded->get_OutputFormatType(), 0);
  EXPECT_FALSE(padded->get_Orientation0());
  expectUnlinkedHeaders(*padded);
}

// Every field RestoreDefaults knows, set away from its default first: the
// common ones are reset under every version text, the others only under the
// exact text of their own version; the rest is never touched.
TEST(clsQORPdfFrontTest, RestoreDefaultsResetsEachFieldOfItsVersionFromAnyValue) {
  // No field carries NoVersion. It is the group of a version text without fields of its own, so it
  // matches nothing in the table and only the Common fields are expected to change.
  enum Group { Common, V2, V3, Kept, NoVersion };
  struct Field {
    const char* name;
    // Must differ from the default, or a skipped field would look like a reset one. Values are
    // text for every field type, because setProperty converts them on the way in and CStr converts
    // them back; that is why the switches are spelled True and False.
    const char* away;
    // Not read for the Kept group, since no version's group equals Kept; an empty text in the V3
    // rows is a real default.
    const char* byDefault;
    Group group;
  };
  // A field added to RestoreDefaults needs a row here to be covered. The version and the header
  // links have none, because the loop below sets and checks them itself.
  const Field fields[] = {
      {"ConfidenceThreshold", "42", "95", Common},
      {"LowOCRConfidence", "False", "True", Common},
      {"LowFontConfidence", "False", "True", Common},
      {"WordNotInDictionary", "True", "False", Common},
      {"OutputFormatType", "3", "2", V2},
      {"Language", "5", "1", V2},
      {"Accuracy", "16", "4", V2},
      {"MixedCase", "True", "False", V2},
      {"Orientation0", "False", "True", V2},
      {"Orientation90", "True", "False", V2},
      {"Orientation180", "True", "False", V2},
      {"Orientation270", "True", "False", V2},
      {"PageContent", "Image Only", "Formatted Text & Graphics", V3},
      {"Languages", "German", "English (US)", V3},
      {"Dictionary", "legal.dic", "", V3},
      {"Workflow", "Invoices", "", V3},
      {"WaitForPDFStatus", "False", "True", V3},
      {"MixedAlphaNumeric", "True", "False", V3},
      {"NumericOnly", "True", "False", V3},
      {"CreateThumbnails", "True", "False", V3},
      {"EmbedFonts", "True", "False", V3},
      {"EnableLinks", "True", "False", V3},
      {"EnableStructure", "True", "False", V3},
      {"AutoPageRotate", "True", "False", V3},
      {"DeleteHungDoc", "True", "False", V3},
      {"Enabled", "True", "", Kept},
      {"AuthorHeaderValue", "Ann", "", Kept},
      {"TitleHeaderValue", "Invoice", "", Kept},
      {"SubjectHeaderValue", "Tax", "", Kept},
      {"KeywordsHeaderValue", "k1", "", Kept},
      {"WorkgroupHub", "/hub", "", Kept},
      {"WatchedFolder", "/hub/in", "", Kept},
      {"OutputFolder", "/hub/out", "", Kept},
      {"OutputMachine", "PC1", "", Kept},
      {"InputImageType", "997", "", Kept},
  };
  const std::pair<const char*, Group> versions[] = {{"2", V2}, {"3", V3}, {" 2", NoVersion}, {"4", NoVersion}};
  for (const auto& [version, own] : versions) {
    auto front = newFront();
    front->put_DrumethVersion(version);
    for (const Field& f : fields) rt::setProperty(front.get(), f.name, rt::Variant(std::string(f.away)));
    // All three parts of each link are changed, since the links must come back unlinked under all
    // four version texts, including "4", which has no fields of its own.
    for (const auto& link : headerLinks(*front)) {
      link->put_SourceType(orvane::VRK_REL_BATCHFIELD);
      link->put_Source("Vendor");
      link->put_Destination("Other");
    }
    front->RestoreDefaults();
    for (const Field& f : fields) {
      // Accuracy, for example, goes from 16 to 4 under "2" because its group is V2, but is
      // expected to stay 16 under "3", " 2" and "4".
      const bool reset = f.group == Common || f.group == own;
      EXPECT_EQ(rt::CStr(rt::getProperty(front.get(), f.name)), reset ? f.byDefault : f.away)
          << f.name << " under version \"" << version << "\"";
    }
    EXPECT_EQ(front->get_DrumethVersion(), version);
    expectUnlinkedHeaders(*front);
  }
}

// Field n answers to 0x40030000 + n in declaration order; the four methods follow.
TEST(clsQORPdfFrontTest, EveryMemberHasItsDispatchId) {
  // The order of this list is what is tested. A field inserted in the middle of the declaration
  // would shift the identifiers of all fields after it and break callers that stored the old
  // numbers.
  const char* fields[] = {
      "DrumethVersion",      "Enabled",          "ConfidenceThreshold", "AuthorHeaderLink",  "TitleHeaderLink",
      "SubjectHeaderLink",   "KeywordsHeaderLink", "LowOCRConfidence", "WordNotInDictionary", "LowFontConfidence",
      "AuthorHeaderValue",   "TitleHeaderValue", "SubjectHeaderValue",  "KeywordsHeaderValue", "OutputFormatType",
      "Language",            "Accuracy",         "MixedCase",           "Orientation0",      "Orientation90",
      "Orientation180",      "Orientation270",   "PageContent",         "Languages",         "Dictionary",
      "Workflow",            "MixedAlphaNumeric", "NumericOnly",        "CreateThumbnails",  "EmbedFonts",
      "EnableLinks",         "EnableStructure",  "AutoPageRotate",      "WorkgroupHub",      "WatchedFolder",
      "OutputFolder",        "OutputMachine",    "InputImageType",      "WaitForPDFStatus",  "DeleteHungDoc",
      "pdfGlobal"};
  auto front = newFront();
  int32_t id = 0x40030000;
  // EXPECT_EQ evaluates its arguments once, so the identifier advances by one per name, from
  // 0x40030000 for DrumethVersion to 0x40030028 for pdfGlobal, the forty-first.
  for (const char* field : fields) EXPECT_EQ(front->idOfName(field), id++) << field;
  const std::pair<const char*, int32_t> methods[] = {
      {"SetupValidate", 0x60030000}, {"SetupSave", 0x60030001}, {"SetupLoad", 0x60030002}, {"RestoreDefaults", 0x60030003}};
  for (const auto& [method, dispid] : methods) EXPECT_EQ(front->idOfName(method), dispid) << method;
}

TEST(clsQORPdfFrontTest, LateBoundFieldsUseTheirDispatchIdsAndConversions) {
  auto front = newFront();
  EXPECT_EQ(front->idOfName("DrumethVersion"), dispid_front::kFieldBase + 0);
  EXPECT_EQ(front->idOfName("KeywordsHeaderLink"), dispid_front::kFieldBase + 6);
  EXPECT_EQ(front->idOfName("WorkgroupHub"), dispid_front::kFieldBase + 33);
  EXPECT_EQ(front->idOfName("pdfGlobal"), dispid_front::kFieldBase + 40);
  EXPECT_EQ(front->idOfName("RestoreDefaults"), dispid_front::RestoreDefaults);

  // Each value has a type other than its field's: text becomes the number 42, a nonzero number
  // becomes True, and the number 3 becomes the text "3".
  rt::setProperty(front.get(), "ConfidenceThreshold", rt::Variant("42"));
  rt::setProperty(front.get(), "EnableLinks", rt::Variant(int32_t{-1}));
  rt::setProperty(front.get(), "DrumethVersion", rt::Variant(int32_t{3}));
  EXPECT_EQ(front->get_ConfidenceThreshold(), 42);
  EXPECT_TRUE(front->get_EnableLinks());
  EXPECT_EQ(front->get_DrumethVersion(), "3");
  // The field keeps its own 16-bit type although text was assigned. Its largest value is 32767, so
  // the 40000 below cannot be stored and raises an overflow.
  EXPECT_EQ(rt::getProperty(front.get(), "ConfidenceThreshold").type(), rt::VarType::Integer);
  // The threshold is a 16-bit number.
  EXPECT_EQ(raisedBy([&] { rt::setProperty(front.get(), "ConfidenceThreshold", rt::Variant(int32_t{40000})); })
                .number(),
            rt::err::Overflow);

  // The version converted from the number 3 is exactly "3", so the late-bound call also restores
  // the version 3 fields.
  rt::callMethod(front.get(), "RestoreDefaults");
  EXPECT_EQ(front->get_PageContent(), "Formatted Text & Graphics");
}

TEST(clsQORPdfFrontTest, ObjectFieldsTakeOnlyTheirOwnKindAndRecreateAfterNothing) {
  auto front = newFront();
  auto mine = rt::CreateObjectAs<qorlib::_QORLink>(qorlib::kProgIdQORLink);
  mine->put_Source("Mine");
  // The front keeps the given record itself, not a copy, as the pointer comparison shows.
  rt::setProperty(front.get(), "AuthorHeaderLink", rt::Variant(mine));
  EXPECT_EQ(front->get_AuthorHeaderLink().get(), mine.get());

  // An object of another class is refused just as plain text is for pdfGlobal below: both raise a
  // type mismatch.
  auto setup = qorlib::testing::newSetup();
  EXPECT_EQ(raisedBy([&] { rt::setProperty(front.get(), "AuthorHeaderLink", rt::Variant(setup)); }).number(),
            rt::err::TypeMismatch);
  EXPECT_EQ(raisedBy([&] { rt::setProperty(front.get(), "pdfGlobal", rt::Variant("x")); }).number(),
            rt::err::TypeMismatch);

  // Clearing the field makes the next read create a new record. The test still holds the old one,
  // so its address cannot be reused and comparing the pointers is meaningful.
  front->putref_AuthorHeaderLink(nullptr);
  EXPECT_NE(front->get_AuthorHeaderLink().get(), mine.get());
  EXPECT_EQ(front->get_AuthorHeaderLink()->get_Source(), "");
}

}  // namespace
}  // namespace pdfserv

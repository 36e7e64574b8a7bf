// The settings object's fields, defaults and late-bound members.
#include "Common/QORPDFLib/clsQORPdfFront.h"

#include <gtest/gtest.h>

#include "Common/QORLIB/tests/ReleaseObjects.h"
#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Platform/Runtime/Dispatch.h"

namespace pdfserv {
namespace {

using qorlib::testing::raisedBy;

rt::Ref<_clsQORPdfFront> newFront() { return rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront); }

std::vector<rt::Ref<qorlib::_QORLink>> headerLinks(_clsQORPdfFront& front) {
  return {front.get_AuthorHeaderLink(), front.get_TitleHeaderLink(), front.get_SubjectHeaderLink(),
          front.get_KeywordsHeaderLink()};
}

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
  front->put_Accuracy(16);
  front->put_Orientation0(false);
  front->get_AuthorHeaderLink()->put_SourceType(orvane::VRK_REL_BATCHFIELD);
  front->get_AuthorHeaderLink()->put_Source("Vendor");

  front->RestoreDefaults();

  EXPECT_EQ(front->get_ConfidenceThreshold(), 95);
  EXPECT_TRUE(front->get_LowOCRConfidence());
  EXPECT_TRUE(front->get_LowFontConfidence());
  EXPECT_FALSE(front->get_WordNotInDictionary());
  EXPECT_EQ(front->get_PageContent(), "Formatted Text & Graphics");
  EXPECT_EQ(front->get_Languages(), "English (US)");
  EXPECT_EQ(front->get_Workflow(), "");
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

  auto padded = newFront();
  padded->put_DrumethVersion(" 2");
  padded->RestoreDefaults();
  EXPECT_EQ(padded->get_ConfidenceThreshold(), 95);
  EXPECT_EQ(padded->get_OutputFormatType(), 0);
  EXPECT_FALSE(padded->get_Orientation0());
  expectUnlinkedHeaders(*padded);
}

TEST(clsQORPdfFrontTest, LateBoundFieldsUseTheirDispatchIdsAndConversions) {
  auto front = newFront();
  EXPECT_EQ(front->idOfName("DrumethVersion"), dispid_front::kFieldBase + 0);
  EXPECT_EQ(front->idOfName("KeywordsHeaderLink"), dispid_front::kFieldBase + 6);
  EXPECT_EQ(front->idOfName("WorkgroupHub"), dispid_front::kFieldBase + 33);
  EXPECT_EQ(front->idOfName("pdfGlobal"), dispid_front::kFieldBase + 40);
  EXPECT_EQ(front->idOfName("RestoreDefaults"), dispid_front::RestoreDefaults);

  rt::setProperty(front.get(), "ConfidenceThreshold", rt::Variant("42"));
  rt::setProperty(front.get(), "EnableLinks", rt::Variant(int32_t{-1}));
  rt::setProperty(front.get(), "DrumethVersion", rt::Variant(int32_t{3}));
  EXPECT_EQ(front->get_ConfidenceThreshold(), 42);
  EXPECT_TRUE(front->get_EnableLinks());
  EXPECT_EQ(front->get_DrumethVersion(), "3");
  EXPECT_EQ(rt::getProperty(front.get(), "ConfidenceThreshold").type(), rt::VarType::Integer);
  // The threshold is a 16-bit number.
  EXPECT_EQ(raisedBy([&] { rt::setProperty(front.get(), "ConfidenceThreshold", rt::Variant(int32_t{40000})); })
                .number(),
            rt::err::Overflow);

  rt::callMethod(front.get(), "RestoreDefaults");
  EXPECT_EQ(front->get_PageContent(), "Formatted Text & Graphics");
}

TEST(clsQORPdfFrontTest, ObjectFieldsTakeOnlyTheirOwnKindAndRecreateAfterNothing) {
  auto front = newFront();
  auto mine = rt::CreateObjectAs<qorlib::_QORLink>(qorlib::kProgIdQORLink);
  mine->put_Source("Mine");
  rt::setProperty(front.get(), "AuthorHeaderLink", rt::Variant(mine));
  EXPECT_EQ(front->get_AuthorHeaderLink().get(), mine.get());

  auto setup = qorlib::testing::newSetup();
  EXPECT_EQ(raisedBy([&] { rt::setProperty(front.get(), "AuthorHeaderLink", rt::Variant(setup)); }).number(),
            rt::err::TypeMismatch);
  EXPECT_EQ(raisedBy([&] { rt::setProperty(front.get(), "pdfGlobal", rt::Variant("x")); }).number(),
            rt::err::TypeMismatch);

  front->putref_AuthorHeaderLink(nullptr);
  EXPECT_NE(front->get_AuthorHeaderLink().get(), mine.get());
  EXPECT_EQ(front->get_AuthorHeaderLink()->get_Source(), "");
}

}  // namespace
}  // namespace pdfserv

// The server's global object: message texts of the settings error codes.
#include "Common/QORPDFLib/clsQORPdfGlobal.h"

#include <gtest/gtest.h>

#include "Common/QORPDFLib/QORPdfServ4Errors.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace pdfserv {
namespace {

TEST(clsQORPdfGlobalTest, GivesTheTextOfEveryCodeThatHasOne) {
  auto global = rt::CreateObjectAs<_clsQORPdfGlobal>(kProgIdQORPdfGlobal);
  // The codes are unsigned here because they exceed the largest signed 32-bit value;
  // GetErrorMessage takes them signed, hence the cast in the loop. Texts are compared exactly,
  // including the two blanks between sentences. Some codes have a symbolic name as their text, and
  // that too is expected as it stands.
  const std::pair<uint32_t, const char*> cases[] = {
      {0x80040200u, "Invalid Output Format Type"},
      {0x80040201u, "Invalid Language"},
      {0x80040202u, "Invalid Accuracy"},
      {0x80040203u, "Invalid Confidence Threshold.  Valid range is 1 - 100 (%)."},
      {0x80040204u, "Invalid Author Header Link"},
      {0x80040205u, "Invalid Title Header Link"},
      {0x80040206u, "Invalid Subject Header Link"},
      {0x80040207u, "Invalid Keyword Header Link"},
      {0x80040208u, "QOR_ERR_LOW_OCR_CONFIDENCE"},
      {0x80040209u, "A word was found that is not in the OCR dictionary"},
      {0x8004020Au, "QOR_ERR_MIXED_CASE"},
      {0x8004020Bu, "QOR_ERR_LOW_FONT_CONFIDENCE"},
      {0x8004020Cu, "You must select at least one PDF orientation."},
      {0x80040218u, "You must select an Folvex Capture workgroup."},
      {0x80040219u, "You must select an Folvex Capture watched folder."},
      {0x8004021Au, "The PDFOutputFolder property has not been set."},
      {0x8004021Bu, "The Folvex Capture output machine has not been set."},
      {0x8004021Cu, "Workflow is required to return status during release."},
      {0x8004021Du,
       "Workflow named 'PDF Image Only' is required.  Please create a workflow named 'PDF Image Only' for the "
       "selected Workgroup hub."},
      {0x8004021Eu,
       "Invalid PDFInputImageType property selected. Valid selections are: QOR_FORMAT_PDF_SINGLE; "
       "QOR_FORMAT_PDF_MULTI; QOR_FORMAT_PDF_JPEG; QOR_FORMAT_PDF_PCX."},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(global->GetErrorMessage(static_cast<int32_t>(code)), text) << std::hex << code;
}

TEST(clsQORPdfGlobalTest, CodesWithoutTextAndForeignNumbersGiveUnknownError) {
  // The numbers tried include both neighbours of the code range: one below the base, and base +
  // 31, one past the last code with a text. The plain 3 checks that an offset without the base is
  // not accepted, although the code ending in 203 has a text.
  auto global = rt::CreateObjectAs<_clsQORPdfGlobal>(kProgIdQORPdfGlobal);
  // Codes 13 to 23 have no text; the extremes of the 32-bit range must not wrap
  // around onto a code that has one.
  for (int32_t code : {int32_t{QOR_ERR_PAGE_CONTENT}, int32_t{QOR_ERR_AUTO_PAGE_ROTATE}, kPdfFrontErrorBase - 1,
                       kPdfFrontErrorBase + 31, INT32_MIN, INT32_MAX, 0, 3})
    EXPECT_EQ(global->GetErrorMessage(code), "Unknown error") << code;
}

TEST(clsQORPdfGlobalTest, AnswersLateBoundAsAnApplicationObject) {
  auto global = rt::GlobalObject(kProgIdQORPdfGlobal);
  // Asking twice gives the same instance, unlike CreateObjectAs, which the other tests use to get
  // an object of their own.
  EXPECT_EQ(global.get(), rt::GlobalObject(kProgIdQORPdfGlobal).get());
  EXPECT_EQ(global->idOfName("GetErrorMessage"), 0x60030000);
  // The code travels as a signed 32-bit Variant and the result comes back as a Variant, so CStr is
  // needed before comparing it with text.
  EXPECT_EQ(rt::CStr(rt::callMethod(global.get(), "GetErrorMessage", {rt::Variant(int32_t{QOR_ERR_WORKFLOW})})),
            "Workflow is required to return status during release.");
}

}  // namespace
}  // namespace pdfserv

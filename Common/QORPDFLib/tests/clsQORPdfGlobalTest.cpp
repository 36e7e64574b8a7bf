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
  const std::pair<int32_t, const char*> cases[] = {
      {QOR_ERR_OUTPUT_FORMAT, "Invalid Output Format Type"},
      {QOR_ERR_CONFIDENCE_THRESHOLD, "Invalid Confidence Threshold.  Valid range is 1 - 100 (%)."},
      {QOR_ERR_LOW_OCR_CONFIDENCE, "QOR_ERR_LOW_OCR_CONFIDENCE"},
      {QOR_ERR_NO_ORIENTATION, "You must select at least one PDF orientation."},
      {QOR_ERR_WORKGROUP_HUB, "You must select an Folvex Capture workgroup."},
      {QOR_ERR_OUTPUT_MACHINE, "The Folvex Capture output machine has not been set."},
      {QOR_ERR_PDF_BAD_IMAGE_FORMAT,
       "Invalid PDFInputImageType property selected. Valid selections are: QOR_FORMAT_PDF_SINGLE; "
       "QOR_FORMAT_PDF_MULTI; QOR_FORMAT_PDF_JPEG; QOR_FORMAT_PDF_PCX."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(global->GetErrorMessage(code), text) << std::hex << code;
}

TEST(clsQORPdfGlobalTest, CodesWithoutTextAndForeignNumbersGiveUnknownError) {
  auto global = rt::CreateObjectAs<_clsQORPdfGlobal>(kProgIdQORPdfGlobal);
  // Codes 13 to 23 have no text; the extremes of the 32-bit range must not wrap
  // around onto a code that has one.
  for (int32_t code : {int32_t{QOR_ERR_PAGE_CONTENT}, int32_t{QOR_ERR_AUTO_PAGE_ROTATE}, kPdfFrontErrorBase - 1,
                       kPdfFrontErrorBase + 31, INT32_MIN, INT32_MAX, 0, 3})
    EXPECT_EQ(global->GetErrorMessage(code), "Unknown error") << code;
}

TEST(clsQORPdfGlobalTest, AnswersLateBoundAsAnApplicationObject) {
  auto global = rt::GlobalObject(kProgIdQORPdfGlobal);
  EXPECT_EQ(global.get(), rt::GlobalObject(kProgIdQORPdfGlobal).get());
  EXPECT_EQ(global->idOfName("GetErrorMessage"), dispid_global::GetErrorMessage);
  EXPECT_EQ(rt::CStr(rt::callMethod(global.get(), "GetErrorMessage", {rt::Variant(int32_t{QOR_ERR_WORKFLOW})})),
            "Workflow is required to return status during release.");
}

}  // namespace
}  // namespace pdfserv

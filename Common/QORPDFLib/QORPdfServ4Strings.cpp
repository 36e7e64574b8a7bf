// The server's user-visible texts, by id.
#include "Common/QORPDFLib/QORPdfServ4Strings.h"

namespace pdfserv {

const rt::StringTable& strings() {
  static const rt::StringTable table{
      {1100, "Invalid Output Format Type"},
      {1101, "Invalid Language"},
      {1102, "Invalid Accuracy"},
      {1103, "Invalid Confidence Threshold.  Valid range is 1 - 100 (%)."},
      {1104, "Invalid Author Header Link"},
      {1105, "Invalid Title Header Link"},
      {1106, "Invalid Subject Header Link"},
      {1107, "Invalid Keyword Header Link"},
      {1108, "QOR_ERR_LOW_OCR_CONFIDENCE"},
      {1109, "A word was found that is not in the OCR dictionary"},
      {1110, "QOR_ERR_MIXED_CASE"},
      {1111, "QOR_ERR_LOW_FONT_CONFIDENCE"},
      {1112, "You must select at least one PDF orientation."},
      {1113, "You must select an Folvex Capture workgroup."},
      {1114, "You must select an Folvex Capture watched folder."},
      {1115, "The PDFOutputFolder property has not been set."},
      {1116, "The Folvex Capture output machine has not been set."},
      {1117, "Workflow is required to return status during release."},
      {1118, "Workflow named 'PDF Image Only' is required.  Please create a workflow named 'PDF Image Only' for "
             "the selected Workgroup hub."},
      {1119, "Invalid PDFInputImageType property selected. Valid selections are: QOR_FORMAT_PDF_SINGLE; "
             "QOR_FORMAT_PDF_MULTI; QOR_FORMAT_PDF_JPEG; QOR_FORMAT_PDF_PCX."},
      {2000, "ReleaseData.ImageFilePath not set"},
      {2001, "Unknown error"},
      {2002, "Illegal PDF filename and/or path"},
      {4000, "<Workgroup hub missing or invalid>"},
      {4001, "The ReleaseImages method ignores eDocuments.  You need to process eDocuments."},
  };
  return table;
}

}  // namespace pdfserv

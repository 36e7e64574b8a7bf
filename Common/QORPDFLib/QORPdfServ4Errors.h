// Error numbers of the PDF settings (QOR_ERR_PDFFRONTEND_ENUM): the automation
// error base plus 512 plus the member's position. The setup panels turn a raised
// number into the control they focus, so the numbering must not change.
#pragma once

#include <cstdint>

namespace pdfserv {

inline constexpr int32_t kPdfFrontErrorBase = static_cast<int32_t>(0x80040200u);

enum QOR_ERR_PDFFRONTEND_ENUM : int32_t {
  QOR_ERR_OUTPUT_FORMAT = kPdfFrontErrorBase + 0,
  QOR_ERR_LANGUAGE = kPdfFrontErrorBase + 1,
  QOR_ERR_ACCURACY = kPdfFrontErrorBase + 2,
  QOR_ERR_CONFIDENCE_THRESHOLD = kPdfFrontErrorBase + 3,
  QOR_ERR_AUTHOR_HEADER_LINK = kPdfFrontErrorBase + 4,
  QOR_ERR_TITLE_HEADER_LINK = kPdfFrontErrorBase + 5,
  QOR_ERR_SUBJECT_HEADER_LINK = kPdfFrontErrorBase + 6,
  QOR_ERR_KEYWORD_HEADER_LINK = kPdfFrontErrorBase + 7,
  QOR_ERR_LOW_OCR_CONFIDENCE = kPdfFrontErrorBase + 8,
  QOR_ERR_WORD_NOT_IN_DICTIONARY = kPdfFrontErrorBase + 9,
  QOR_ERR_MIXED_CASE = kPdfFrontErrorBase + 10,
  QOR_ERR_LOW_FONT_CONFIDENCE = kPdfFrontErrorBase + 11,
  QOR_ERR_NO_ORIENTATION = kPdfFrontErrorBase + 12,
  QOR_ERR_PAGE_CONTENT = kPdfFrontErrorBase + 13,
  QOR_ERR_DICTIONARIES = kPdfFrontErrorBase + 14,
  QOR_ERR_OCR_CONFIDENCE = kPdfFrontErrorBase + 15,
  QOR_ERR_SUSPECT_FONT = kPdfFrontErrorBase + 16,
  QOR_ERR_MIXED_ALPHA_NUM = kPdfFrontErrorBase + 17,
  QOR_ERR_NUM_ONLY = kPdfFrontErrorBase + 18,
  QOR_ERR_CREATE_THUMB = kPdfFrontErrorBase + 19,
  QOR_ERR_EMBED_FONT = kPdfFrontErrorBase + 20,
  QOR_ERR_ENABLE_LINK = kPdfFrontErrorBase + 21,
  QOR_ERR_ENABLE_STRUCT = kPdfFrontErrorBase + 22,
  QOR_ERR_AUTO_PAGE_ROTATE = kPdfFrontErrorBase + 23,
  QOR_ERR_WORKGROUP_HUB = kPdfFrontErrorBase + 24,
  QOR_ERR_WATCH_FOLDER = kPdfFrontErrorBase + 25,
  QOR_ERR_OUTPUT_FOLDER = kPdfFrontErrorBase + 26,
  QOR_ERR_OUTPUT_MACHINE = kPdfFrontErrorBase + 27,
  QOR_ERR_WORKFLOW = kPdfFrontErrorBase + 28,
  QOR_ERR_PDF_IMAGE_ONLY = kPdfFrontErrorBase + 29,
  QOR_ERR_PDF_BAD_IMAGE_FORMAT = kPdfFrontErrorBase + 30,
};

}  // namespace pdfserv

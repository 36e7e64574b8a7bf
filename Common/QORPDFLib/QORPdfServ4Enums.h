// The enumerations of the server's type library that the PDF settings use. Their
// numbering is part of the interface: the setup panels store these numbers and the
// local engine passes them on.
#pragma once

#include <cstdint>

namespace pdfserv {

// Recognition languages of the hub's workflows.
enum QOR_PDF_LANGUAGES : int32_t {
  QOR_DRUMETH_BRAZIL_PORT = 1,
  QOR_DRUMETH_CATALAN = 2,
  QOR_DRUMETH_DANISH = 3,
  QOR_DRUMETH_DUTCH = 4,
  QOR_DRUMETH_ENGL_US = 5,
  QOR_DRUMETH_ENGL_UK = 6,
  QOR_DRUMETH_FRENCH = 7,
  QOR_DRUMETH_GERMAN = 8,
  QOR_DRUMETH_ITALIAN = 9,
  QOR_DRUMETH_SPANISH = 10,
  QOR_DRUMETH_SWEDISH = 11,
  QOR_DRUMETH_FINNISH = 12,
  QOR_DRUMETH_NORWEGIAN = 13,
  QOR_DRUMETH_NYNORSK = 14,
  QOR_DRUMETH_PORTUGUESE = 15,
  QOR_DRUMETH_SWISS_GERM = 16,
};

// The engine version; the settings hold it as text ("2" or "3").
enum DRUMETH_VERSION : int32_t {
  CAPTURE_2 = 2,
  CAPTURE_3 = 3,
};

enum QOR_PDF_PAGE_CONTENT : int32_t {
  QOR_OUTPUT_IMAGE_GRAPHICS = 1,
  QOR_OUTPUT_IMAGE_EXACT = 2,
  QOR_OUTPUT_IMAGE_COMPACT = 3,
  QOR_OUTPUT_PDF_IMAGE_ONLY = 4,
};

enum QOR_PDF_DICTIONARY : int32_t {
  QOR_DICT_DEFAULT = 1,
};

// Output format of the local engine.
enum QOR_PDF_OUTPUT_FORMAT : int32_t {
  QOR_OUTPUT_NORMAL_PDF = 1,
  QOR_OUTPUT_IMAGE_ONLY = 2,
  QOR_OUTPUT_IMAGE_TEXT = 3,
};

// Recognition language of the local engine.
enum QOR_PDF_LANGUAGE : int32_t {
  QOR_LANG_ENGLISH_US = 1,
  QOR_LANG_ENGLISH_UK = 2,
  QOR_LANG_DUTCH = 3,
  QOR_LANG_FRENCH = 4,
  QOR_LANG_GERMAN = 5,
  QOR_LANG_ITALIAN = 6,
  QOR_LANG_SPANISH = 7,
  QOR_LANG_SWEDISH = 8,
};

enum QOR_PDF_ACCURACY : int32_t {
  QOR_ACCURACY_FASTEST = 1,
  QOR_ACCURACY_FAST = 2,
  QOR_ACCURACY_NORMAL = 4,
  QOR_ACCURACY_ACCURATE = 8,
  QOR_ACCURACY_MOSTACCURATE = 16,
};

// Orientation bits of the local engine (180 and 270 are not in bit order).
enum QOR_PDF_ROTATE : int32_t {
  QOR_ROTATE_0 = 1,
  QOR_ROTATE_90 = 2,
  QOR_ROTATE_180 = 8,
  QOR_ROTATE_270 = 4,
};

// Suspect-region bits of the local engine.
enum QOR_PDF_SUSPECT_PREF : int32_t {
  QOR_SP_LOW_CONF_BITMAP = 1,
  QOR_SP_DICT_FAIL_BITMAP = 2,
  QOR_SP_BAD_FONT_BITMAP = 4,
  QOR_SP_MIXD_CASE_BITMAP = 8,
  QOR_SP_LOW_CONF_PXD = 16,
  QOR_SP_DICT_FAIL_PXD = 32,
  QOR_SP_BAD_FONT_PXD = 64,
  QOR_SP_MIXD_CASE_PXD = 128,
};

// Document-information fields of the local engine, by its index.
enum QOR_PDF_INDEX_FIELD : int32_t {
  QOR_PDFINDEX_AUTHOR = 1,
  QOR_PDFINDEX_TITLE = 3,
  QOR_PDFINDEX_SUBJECT = 4,
  QOR_PDFINDEX_KEYWORDS = 2,
};

}  // namespace pdfserv

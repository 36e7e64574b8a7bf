// The library's error numbers, built on the automation error base; each class
// raises only its own, with the text of the string table id beside it.
#pragma once

#include <cstdint>

namespace qorlib {

enum QOR_ERR_ENUM : int32_t {
  QOR_ERR_SUCCESS = 0,
  QOR_ERR_UNDEFINED = static_cast<int32_t>(0x80040000u),
  QOR_ERR_DELETE_ENTIRE_DRIVE = static_cast<int32_t>(0x80040001u),
  QOR_ERR_TIME_INVALID = static_cast<int32_t>(0x80040002u),
  QOR_ERR_INTERNAL_DELETE_RELATIVE_PATH = static_cast<int32_t>(0x80040003u),
  QOR_ERR_INTERNAL_CASE_INVALID = static_cast<int32_t>(0x80040004u),
  QOR_ERR_PROPERTY_READ_ONLY = static_cast<int32_t>(0x80040005u),
  QOR_ERR_INTERNAL_RELEASE_OBJECT_INVALID = static_cast<int32_t>(0x80040006u),
  QOR_ERR_SCRIPT_PROGID_INVALID = static_cast<int32_t>(0x80040007u),
  QOR_ERR_SCRIPT_VERSION_INVALID = static_cast<int32_t>(0x80040008u),
  QOR_ERR_INDEXFIELD_UNUSED = static_cast<int32_t>(0x80040009u),
  QOR_ERR_BATCHFIELD_UNUSED = static_cast<int32_t>(0x8004000Au),
  QOR_ERR_BATCHID_UNSET = static_cast<int32_t>(0x8004000Bu),
};

// Login dialog (clsQORLogin).
enum QOR_PWEXTRA_ERR_ENUM : int32_t {
  QOR_ERR_PWEXTRA_NOT_IN_LIST = static_cast<int32_t>(0x8004000Bu),
  QOR_ERR_PWEXTRA_NONE = static_cast<int32_t>(0x8004000Cu),
  QOR_ERR_PWEXTRA_NOT_LIST = static_cast<int32_t>(0x8004000Du),
};

// The extra field of the login dialog (clsQORLogin.ExtraStyle).
enum QOR_EXTRA_STYLE : int32_t {
  QOR_EXTRA_STYLE_NONE = 0,
  QOR_EXTRA_STYLE_TEXT = 1,
  QOR_EXTRA_STYLE_COMBO = 2,
  QOR_EXTRA_STYLE_LIST = 3,
};

// Folder dialog (clsQORBrowse).
enum QOR_BROWSE_ERR_ENUM : int32_t {
  QOR_ERR_BROWSE_OWNER_NOT_SET = static_cast<int32_t>(0x8004000Du),
};

// Image output formats.
enum QOR_IMAGE_FORMAT : int32_t {
  QOR_FORMAT_MTIFF_G4 = 0,
  QOR_FORMAT_MTIFF_G31D = 1,
  QOR_FORMAT_MTIFF_RAW = 2,
  QOR_FORMAT_MTIFF_G32D = 3,
  QOR_FORMAT_MTIFF_TIFF2 = 4,
  QOR_FORMAT_MTIFF_JPEG = 5,
  QOR_FORMAT_TIFF_G4 = 6,
  QOR_FORMAT_TIFF_G31D = 7,
  QOR_FORMAT_TIFF_RAW = 8,
  QOR_FORMAT_TIFF_G32D = 9,
  QOR_FORMAT_TIFF_TIFF2 = 10,
  QOR_FORMAT_TIFF_JPEG = 11,
  QOR_FORMAT_PCX_PACKBYTES = 12,
  QOR_FORMAT_BMP_PACKDIB = 13,
  QOR_FORMAT_JPG_JPEG = 14,
  QOR_FORMAT_CALS_G4 = 15,
  QOR_FORMAT_PDF_SINGLE = 995,
  QOR_FORMAT_PDF_MULTI = 996,
  QOR_FORMAT_PDF_JPEG = 997,
  QOR_FORMAT_PDF_PCX = 998,
  QOR_FORMAT_PDF = 999,
};

}  // namespace qorlib

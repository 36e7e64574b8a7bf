// The release entry: a release script of the capture product hands it one
// document at a time, and it turns the document's page images into one PDF file
// with the PDF settings of the document's class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/OrvaneCapture/ReleaseData.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace pdfserv {

inline constexpr const char* kProgIdQORPdfRelease = "QORPdfServ4.clsQORPdfRelease";
// The source of errors that no procedure names (the server's project name).
inline constexpr const char* kServerErrorSource = "QORPdfServ4";

namespace dispid_release {
inline constexpr int32_t ReleaseEnabled = 0x68030000;
inline constexpr int32_t ReleaseImages = 0x60030001;
inline constexpr int32_t NonImageFileNotification = 0x68030002;
}  // namespace dispid_release

// Error numbers of the release entry (QOR_ERR_PDF_ENUM).
inline constexpr int32_t QOR_ERR_BAD_IMAGEFILEPATH = static_cast<int32_t>(0x80040200u);
inline constexpr int32_t QOR_ERR_ILLEGAL_PDF_FILENAME = static_cast<int32_t>(0x80040201u);
// Raised at the end of a release when the document held non-image files and the
// notification is on.
inline constexpr int32_t kNonImageFilesIgnored = 100;

class _clsQORPdfRelease : public virtual rt::Object {
 public:
  // Whether PDF release is switched on in the document class's settings. Failures
  // of the release interface reach the caller unchanged.
  virtual bool get_ReleaseEnabled(orvane::ReleaseData* rd) = 0;
  // Converts the document's page images into one PDF and returns its path: by
  // default <image folder>/<id as 8 hex digits>.pdf, else `strPathAndFileName`.
  // Returns empty text when the document has no page image. Every failure is
  // raised with " clsQORPdfRelease.ReleaseImages " appended to its source.
  virtual std::string ReleaseImages(orvane::ReleaseData* rd, std::optional<std::string> strPathAndFileName) = 0;
  virtual void put_NonImageFileNotification(bool value) = 0;
  virtual bool get_NonImageFileNotification() = 0;
};

}  // namespace pdfserv

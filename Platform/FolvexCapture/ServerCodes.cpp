/*
 * Gives a text for any result code. ServerMessage() looks in a fixed table first and falls back on
 * isServerCode() to tell a code of the server's range from an unknown one.
 */
#include "Platform/FolvexCapture/ServerCodes.h"

#include <map>

namespace folvex {
namespace {

// Built on the first call, once even if several threads arrive together, and only read afterwards.
const std::map<int32_t, std::string>& messages() {
  static const std::map<int32_t, std::string> texts = {
      {code::Success, "The operation completed successfully."},
      {code::ImageColors, "The image has a colour layout that cannot be converted."},
      {code::ImageSize, "The image has no pixels or is too large to convert."},
      {code::Memory, "There is not enough memory to convert the image."},
      {code::FileIO, "A file could not be read or written."},
      {code::DiskSpace, "There is not enough disk space to write the output file."},
      {code::BadParam, "A job option or document information index is out of range."},
      {code::NoJob, "No conversion job is started."},
      {code::DocOpen, "A document is already open in this job."},
      {code::NoDoc, "No document is open."},
      {code::ThresholdRange, "The suspect confidence threshold must lie between 0 and 100."},
      {code::FileNotFound, "The image file was not found."},
      {code::OutPath, "The output folder does not exist."},
      {code::InPath, "The input folder does not exist."},
      {code::NeedBaseName, "The output document needs a plain file name."},
      {code::FileCorrupt, "The image file is damaged or cannot be decoded."},
      {code::NoImage, "The document has no pages."},
      {code::Busy, "A conversion job is already started."},
      {code::WriteAccess, "The output file cannot be written."},
      {code::ReadAccess, "The image file cannot be read."},
      {code::BadFileType, "The file is not a supported image type (JPEG, PNG, TIFF or BMP)."},
  };
  return texts;
}

}  // namespace

// Wider than the table: a code can belong to the range without a text of its own. Both ends count,
// so 9103 is in and 9104 is out.
bool isServerCode(int32_t c) {
  return c == code::Success || c == 6000 || (c >= 9000 && c <= 9103) || c == 9200 || c == 9500 || c == 9501;
}

std::string ServerMessage(int32_t c) {
  auto it = messages().find(c);
  if (it != messages().end()) return it->second;
  // For example, 9010 has no table entry but lies in the range and gives "Conversion server error
  // 9010.", while 42 gives "Unknown error code 42."
  if (isServerCode(c)) return "Conversion server error " + std::to_string(c) + ".";
  return "Unknown error code " + std::to_string(c) + ".";
}

}  // namespace folvex

// Result codes of the conversion server object: -100 for success, else a code of
// the server's own range (6000, 9000-9103, 9200, 9500, 9501). Callers test for
// Success only; the codes below are the ones this server gives, each for one
// condition, and ServerMessage has a text for every code of the range.
#pragma once

#include <cstdint>
#include <string>

namespace folvex {

// The source of errors the server raises (faults of members without a result).
inline constexpr const char* kServerSource = "Drumeth.Capture.Server";

namespace code {
inline constexpr int32_t Success = -100;
inline constexpr int32_t ImageColors = 9007;      // an image whose colour layout cannot be placed on a page
inline constexpr int32_t ImageSize = 9008;        // an image without pixels or beyond the size limit
inline constexpr int32_t Memory = 9011;           // not enough memory for an image or the document
inline constexpr int32_t FileIO = 9016;           // reading an image or writing the PDF failed otherwise
inline constexpr int32_t DiskSpace = 9017;        // the disk is full while writing the PDF
inline constexpr int32_t BadParam = 9019;         // a job option or an information index out of its range
inline constexpr int32_t NoJob = 9021;            // StartDoc or EndJob without a started job
inline constexpr int32_t DocOpen = 9031;          // StartDoc while a document is open; EndJob likewise
inline constexpr int32_t NoDoc = 9032;            // ProcessFile or FinishDoc without an open document
inline constexpr int32_t ThresholdRange = 9035;   // suspectConfThreshold outside 0..100
inline constexpr int32_t FileNotFound = 9040;     // the image file does not exist
inline constexpr int32_t OutPath = 9041;          // sOutPath is not an existing folder
inline constexpr int32_t InPath = 9042;           // sInPath is given but is not an existing folder
inline constexpr int32_t NeedBaseName = 9053;     // sOutBaseName is empty or not one plain file name
inline constexpr int32_t FileCorrupt = 9065;      // an image file that cannot be decoded
inline constexpr int32_t NoImage = 9074;          // FinishDoc on a document without pages
inline constexpr int32_t Busy = 9092;             // StartJob while a job is started
inline constexpr int32_t WriteAccess = 9094;      // the PDF file cannot be written (refused access)
inline constexpr int32_t ReadAccess = 9095;       // the image file cannot be read (refused access)
inline constexpr int32_t BadFileType = 9099;      // not a JPEG, PNG, TIFF or BMP file
}  // namespace code

// True for -100 and the codes of the server's range.
bool isServerCode(int32_t code);

// The server's message for a code; a code outside its range gets "Unknown error code N".
std::string ServerMessage(int32_t code);

}  // namespace folvex

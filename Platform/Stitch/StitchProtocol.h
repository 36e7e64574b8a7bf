// The protocol between the PDF release back end and the merge program stitch.exe.
//
// Three files in one folder, the working directory, which is the merge program's
// current directory while it runs:
//   tostitch.dat  the request, written by the back end before each run: one line
//                 of fixed-width fields (StitchRequest.h);
//   topryns.dat   the answer, written by the program before it ends: two
//                 comma-separated fields, the second the result (StitchAnswer.h);
//   sema4         when present, the back end starts no run.
// The program merges the second named file onto the end of the first; the merged
// document replaces the first file.
#pragma once

#include <cstdint>

namespace stitch {

inline constexpr const char* kRequestFile = "tostitch.dat";
inline constexpr const char* kAnswerFile = "topryns.dat";
inline constexpr const char* kSemaphoreFile = "sema4";

// The program's file name, in the capture product's program folder.
inline constexpr const char* kProgramName = "stitch.exe";

// Widths of the request line's fields, in characters.
inline constexpr int32_t kFileNameWidth = 12;
inline constexpr int32_t kFolderWidth = 150;
inline constexpr int32_t kRequestWidth = 2 * kFileNameWidth + kFolderWidth;  // 174

// Results of one run, numbered after the back end's codes 0x80040200 + n: it
// reports 3 as "File1 Could Not Be Read in Stitch.exe", 4 as "File2 Could Not Be
// Read in Stitch.exe" and 8 as "PDF Toolkit General Failure in Stitch.exe"; 2
// (its "Incorrect Number of Files to Process") it reports as an unknown error of
// the program.
enum class StitchResult : int32_t {
  Success = 0,
  // The request file is missing, or its line does not name two plain file names.
  BadRequest = 2,
  // The first (second) file is missing or is not a readable PDF; the answer's
  // first field says which of the two.
  FirstUnreadable = 3,
  SecondUnreadable = 4,
  // The merged document could not be written; the first file is unchanged.
  WriteFailed = 8,
};

}  // namespace stitch

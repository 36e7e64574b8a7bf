// The conversion server's automation object: a job of options, documents opened
// in it, image files added to the open document page by page, and the document
// written as a PDF file. Clients create it by program identifier and call it late,
// by member name; members with a numeric result return code::Success (-100) or a
// code of ServerCodes.h, and GetErrorString gives the message of a code.
//
// Members (dispatch identifiers 1..28 in this order):
//   ResetJobInfo, EnableErrorReport(b), EnableReportLogging(b)  -> number
//   bGraphicFbk, orientOpts, suspectPrefs, languageID, performPref, outputFormats,
//   TempPath, sInPath, sOutBaseName, suspectConfThreshold, sOutPath, sInputFbk,
//   sOutputFbk, totalImageCnt, bAppendPgs, Visible            properties
//   StartJob, StartDoc, FinishDoc, EndJob                      -> number
//   SetParentWindowHandle(&hwnd), SetPDFInfo(&text, index), ProcessFile(&path),
//   Quit                                                       -> number
//   GetErrorString(&code)                                      -> text
//
// Job options are checked by StartJob; the output folder and name by StartDoc and
// again by FinishDoc, which writes sOutPath/sOutBaseName.pdf. The output name must
// be one plain file name, so a document can never be written outside sOutPath.
// Image files are read through the file layer; a relative path lies in sInPath.
// Every page is appended to the open document (bAppendPgs is kept, not needed).
#pragma once

#include "Platform/Runtime/Object.h"

namespace folvex {

inline constexpr const char* kProgIdCaptureServer = "Drumeth\\Capture.Server";

// Indexes of SetPDFInfo.
namespace info_field {
inline constexpr int32_t Author = 1;
inline constexpr int32_t Keywords = 2;
inline constexpr int32_t Title = 3;
inline constexpr int32_t Subject = 4;
}  // namespace info_field

// A new server object (what the class factory creates).
rt::Ref<rt::Object> newCaptureServer();

}  // namespace folvex

// The sample PDF release script: how a release script of the capture product uses
// the pack. Its release part hands each document to the release entry
// (QORPdfServ4.clsQORPdfRelease), which makes one PDF with the document class's PDF
// settings; its setup part is the form the release controller opens (RunUI).
//
// The capture product creates it by program identifier and calls it late-bound,
// by member name (the release-script contract in ARCHITECTURE.md); every member
// returns a status, 0 for success. An error of the release entry is raised on to
// the capture product, which records its number, source and text (the batch runner
// shows them in its log).
#pragma once

#include <string>

namespace samplepdf {

inline constexpr const char* kProgIdSamplePdfScript = "SamplePdfScript.PdfRelease";
// The name the capture product lists the script under.
inline constexpr const char* kScriptName = "Sample PDF Release";

}  // namespace samplepdf

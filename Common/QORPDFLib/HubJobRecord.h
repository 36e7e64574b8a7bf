// What a job for the workgroup hub carries: the document's conversion settings,
// copied from the back end when the job is made, and the job ticket written from
// them into the workflow's watched folder.
#pragma once

#include <cstdint>
#include <string>

namespace pdfserv {

// Flags are held as the text "True" or "False", the threshold as decimal text,
// as the hub status wait hands the record on unchanged.
struct HubJobRecord {
  int32_t DocID = 0;
  std::string PageContent, Languages, Dictionary, Workflow;
  std::string Title, Subject, Author, Keywords;
  std::string LowOCRConfidence;
  std::string ConfidenceThreshold;
  std::string LowFontConfidence, WordNotInDictionary, MixedAlphaNumeric, NumericOnly;
  std::string CreateThumbnails, EmbedFonts, EnableLinks, EnableStructure, AutoPageRotate;
  std::string WorkgroupHub, WatchedFolder, OutputFolder, OutputMachine;
};

// The ticket's lines, "[Metadata]" first, separated by CR LF and without a line
// break after the last (the writer adds it). The workgroup hub, the workflow and
// the output machine are not part of it: the watched folder chooses the workflow.
std::string jobTicketText(const HubJobRecord& record);

// A value as the ticket holds it: CR and LF become blanks, so that no value can
// start a line of its own and add a key or a section. Everything else, double
// quotes included, stays as it is.
std::string ticketValue(const std::string& value);

// The hub's flavour for a page content: the two searchable-image contents stand
// for themselves, every other content (image only included) is "Normal".
std::string ticketFlavor(const std::string& pageContent);

}  // namespace pdfserv

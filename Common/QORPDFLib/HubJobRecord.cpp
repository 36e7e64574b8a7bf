// The job ticket of a hub job.
#include "Common/QORPDFLib/HubJobRecord.h"

#include <string_view>
#include <utility>

namespace pdfserv {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Line breaks are removed before the quotes are added, so a quoted value stays on its own ticket
// line.
std::string quoted(const std::string& value) { return "\"" + ticketValue(value) + "\""; }

// Only the exact text "True" gives "On"; an empty flag or "true" in lower case gives "Off".
std::string onOff(const std::string& flag) { return quoted(flag == "True" ? "On" : "Off"); }

}  // namespace

std::string ticketValue(const std::string& value) {
  std::string out = value;
  // Replaces character by character, so the length stays the same and a CR LF pair becomes two
  // blanks.
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string ticketFlavor(const std::string& pageContent) {
  // The comparison is exact, including case and blanks; an empty page content also falls through
  // to "Normal".
  if (pageContent == "Searchable Image (Exact)" || pageContent == "Searchable Image (Compact)") return pageContent;
  return "Normal";
}

std::string jobTicketText(const HubJobRecord& r) {
  // The array's order is the order of the ticket's lines. The threshold is written without quotes,
  // and auto rotation as 1 or 0 instead of On or Off.
  const std::pair<std::string_view, std::string> lines[] = {
      {"[Metadata]", ""},
      {"Folvex:Flavor=", quoted(ticketFlavor(r.PageContent))},
      {"Languages=", quoted(r.Languages)},
      {"Dictionaries=", quoted(r.Dictionary)},
      {"Title=", quoted(r.Title)},
      {"Subject=", quoted(r.Subject)},
      {"Author=", quoted(r.Author)},
      {"Keywords=", quoted(r.Keywords)},
      {"Confidence Suspects=", onOff(r.LowOCRConfidence)},
      {"Confidence Threshold=", ticketValue(r.ConfidenceThreshold)},
      {"Font Suspects=", onOff(r.LowFontConfidence)},
      {"Dictionary Suspects=", onOff(r.WordNotInDictionary)},
      {"Mixed Suspects=", onOff(r.MixedAlphaNumeric)},
      {"Numeric Suspects=", onOff(r.NumericOnly)},
      {"Folvex:Create Thumbnails=", onOff(r.CreateThumbnails)},
      {"Folvex:Font Embedding=", onOff(r.EmbedFonts)},
      {"Folvex:Enable Links=", onOff(r.EnableLinks)},
      {"Folvex:Structure=", onOff(r.EnableStructure)},
      {"EnableAutoRotation=", r.AutoPageRotate == "True" ? "1" : "0"},
      {"OutputFolder=", quoted(r.OutputFolder)},
  };
  std::string text;
  for (const auto& [key, value] : lines) {
    // The break goes in front of each line but the first, which leaves none after the last.
    if (!text.empty()) text += kCrLf;
    text += key;
    text += value;
  }
  return text;
}

}  // namespace pdfserv

// The job ticket a hub job carries: its lines in order, its flavours and its
// values, which can never add a line of their own.
#include "Common/QORPDFLib/HubJobRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pdfserv {
namespace {

HubJobRecord sampleRecord() {
  HubJobRecord r;
  r.DocID = 1234;
  r.PageContent = "Formatted Text & Graphics";
  r.Languages = "English";
  r.Dictionary = "Legal";
  r.Workflow = "WF1";
  r.Title = "Invoice \"7\"";
  r.Subject = "Sub";
  r.Author = "Ann";
  r.Keywords = "a b";
  r.LowOCRConfidence = "True";
  r.ConfidenceThreshold = "95";
  r.LowFontConfidence = "False";
  r.WordNotInDictionary = "True";
  r.MixedAlphaNumeric = "False";
  r.NumericOnly = "True";
  r.CreateThumbnails = "True";
  r.EmbedFonts = "False";
  r.EnableLinks = "True";
  r.EnableStructure = "False";
  r.AutoPageRotate = "True";
  r.WorkgroupHub = "//hub/share";
  r.WatchedFolder = "//hub/wf/in";
  r.OutputFolder = "//hub/wf/out";
  r.OutputMachine = "HUB1";
  return r;
}

TEST(HubJobRecordTest, TheTicketHoldsTheMetadataLinesInOrder) {
  EXPECT_EQ(jobTicketText(sampleRecord()),
            "[Metadata]\r\n"
            "Folvex:Flavor=\"Normal\"\r\n"
            "Languages=\"English\"\r\n"
            "Dictionaries=\"Legal\"\r\n"
            "Title=\"Invoice \"7\"\"\r\n"
            "Subject=\"Sub\"\r\n"
            "Author=\"Ann\"\r\n"
            "Keywords=\"a b\"\r\n"
            "Confidence Suspects=\"On\"\r\n"
            "Confidence Threshold=95\r\n"
            "Font Suspects=\"Off\"\r\n"
            "Dictionary Suspects=\"On\"\r\n"
            "Mixed Suspects=\"Off\"\r\n"
            "Numeric Suspects=\"On\"\r\n"
            "Folvex:Create Thumbnails=\"On\"\r\n"
            "Folvex:Font Embedding=\"Off\"\r\n"
            "Folvex:Enable Links=\"On\"\r\n"
            "Folvex:Structure=\"Off\"\r\n"
            "EnableAutoRotation=1\r\n"
            "OutputFolder=\"//hub/wf/out\"");
}

TEST(HubJobRecordTest, OnlyTheTwoSearchableImageContentsHaveAFlavourOfTheirOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"Formatted Text & Graphics", "Normal"},
      {"Searchable Image (Exact)", "Searchable Image (Exact)"},
      {"Searchable Image (Compact)", "Searchable Image (Compact)"},
      {"Image Only", "Normal"},
      {"searchable image (exact)", "Normal"},
      {"", "Normal"},
  };
  for (const auto& [content, flavor] : cases) EXPECT_EQ(ticketFlavor(content), flavor) << content;
}

TEST(HubJobRecordTest, FlagsOtherThanTrueWriteOffAndNoRotation) {
  HubJobRecord r = sampleRecord();
  r.LowOCRConfidence = "true";  // the record holds the flags as True or False exactly
  r.AutoPageRotate = "False";
  const std::string ticket = jobTicketText(r);
  EXPECT_NE(ticket.find("\r\nConfidence Suspects=\"Off\"\r\n"), std::string::npos);
  EXPECT_NE(ticket.find("\r\nEnableAutoRotation=0\r\n"), std::string::npos);
}

// A value with a line break would otherwise start a line of its own: a new key
// or a new section that the hub would read as the client's setting.
TEST(HubJobRecordTest, ValuesCannotAddLinesKeysOrSections) {
  HubJobRecord r = sampleRecord();
  r.Title = "Report\r\n[Other]\r\nOutputFolder=\"/etc\"";
  r.Keywords = "a\nb\rc";
  r.ConfidenceThreshold = "95\r\nEnableAutoRotation=0";
  const std::string ticket = jobTicketText(r);
  EXPECT_NE(ticket.find("\r\nTitle=\"Report  [Other]  OutputFolder=\"/etc\"\"\r\n"), std::string::npos);
  EXPECT_NE(ticket.find("\r\nKeywords=\"a b c\"\r\n"), std::string::npos);
  // Only the ticket's own 19 line breaks remain.
  EXPECT_EQ(std::count(ticket.begin(), ticket.end(), '\n'), 19);
  EXPECT_EQ(std::count(ticket.begin(), ticket.end(), '\r'), 19);
  EXPECT_EQ(ticket.find("\n["), std::string::npos);
}

}  // namespace
}  // namespace pdfserv

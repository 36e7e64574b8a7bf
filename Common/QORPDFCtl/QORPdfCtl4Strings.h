// The panels' string table: captions, list items and messages by numeric id.
#pragma once

#include <cstdint>

#include "Platform/Runtime/StringTable.h"

namespace qorpdfctl {

namespace text {
// Shared by both panels.
inline constexpr int32_t PDFSettings = 2700, Language = 2702, ThresholdUnit = 2705, HeaderAuthor = 2707,
                         HeaderTitle = 2708, HeaderSubject = 2709, HeaderKeywords = 2710, SuspectRegions = 2711,
                         WordNotInDictionary = 2713, RestoreDefaults = 2737;
// The version-2 panel.
inline constexpr int32_t OutputFormatType = 2701, Accuracy = 2703, ConfidenceThreshold = 2704,
                         HeaderLinks = 2706, LowOcrConfidence2 = 2712, MixedCase = 2714, LowFontConfidence2 = 2715,
                         Orientation = 2716, Rotate0 = 2717, Rotate90 = 2718, Rotate180 = 2719, Rotate270 = 2720;
inline constexpr int32_t FirstOutputFormat = 2721, FirstLanguage2 = 2724, FirstAccuracy = 2732;
// The version-3 panel.
inline constexpr int32_t FirstPageContent = 5601;
inline constexpr int32_t PageContent = 5701, Dictionaries = 5703, DocumentInformation = 5705,
                         LowOcrConfidence3 = 5707, SuspectFont = 5709, MixedAlphaNumeric = 5711, NumericOnly = 5713,
                         Advanced = 5715, CreateThumbnails = 5717, EmbedFonts = 5719, EnableLinks = 5721,
                         EnableStructure = 5723, AutoPageRotation = 5725, WorkgroupHub = 5727, WatchedFolder = 5729,
                         Workflows = 5730, BrowseHubTitle = 5732, BrowseWatchTitle = 5734, HubPlaceholder = 5735,
                         HubUnreachable = 5736, HubInvalid = 5737;
inline constexpr int32_t FirstLanguage3 = 5800;
// Messages.
inline constexpr int32_t NoValidationFailure = 9707, InternalError = 9708, OtherEngineSettings = 9709,
                         LegalNotice = 9710;
}  // namespace text

const rt::StringTable& strings();

}  // namespace qorpdfctl

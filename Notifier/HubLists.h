// The hub's lists as the notifier hands them out: names joined with "|", in the
// order of the folder listing; entries that match the pattern count whether they
// are files or folders. A missing folder lists nothing (an empty text).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace notifier {

// The ending of a workflow's state table in WORKFLOWS.
inline constexpr std::string_view kStateTableEnding = "_STATE.DBF";

// True when `name` ends with `ending`, letters compared as rt::lcase folds them.
bool endsWithNoCase(std::string_view name, std::string_view ending);

// The workflow of a state table's file name: the name without "_STATE.DBF" when
// it is longer than that ending and ends with it (letters compared without
// regard to case); none for any other name.
std::optional<std::string> workflowOfStateTable(std::string_view fileName);

std::string listWorkflows(const std::string& hub);        // WORKFLOWS/*.DBF state tables, without the ending
std::string listFontSets(const std::string& hub);         // CONFIGS/*.CFS, with extension
std::string listActiveStations(const std::string& hub);   // CONFIGS/*.ID, without extension
std::string listDictionaries(const std::string& hub);     // DICTIONARIES/*.SPL, with extension
std::string listZoneFiles(const std::string& hub);        // CONFIGS/*.CZF, with extension

}  // namespace notifier

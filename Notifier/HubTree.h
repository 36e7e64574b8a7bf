// The folder tree of a workgroup hub and the rule of its lock files.
//
// A path below the hub is the hub path exactly as the client gave it, then "/"
// and the parts joined by "/": a trailing separator of the hub path stays, and an
// empty hub path makes every path start at the root. A name that comes from
// outside (a workflow, a station, a document) becomes one path component only
// when it is a plain name; a builder that takes such a name gives none otherwise,
// so that no name can lead a path out of its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace notifier::hub {

// The hub path, "/" and the parts joined by "/".
std::string below(std::string_view hub, std::string_view parts);

std::string workflowsFolder(std::string_view hub);     // WORKFLOWS
std::string systemLogFolder(std::string_view hub);     // SYSTEMLOG
std::string configsFolder(std::string_view hub);       // CONFIGS
std::string dictionariesFolder(std::string_view hub);  // DICTIONARIES

// WORKFLOWS/<wf>_STATE.DBF, the state table of a workflow.
std::optional<std::string> stateTablePath(std::string_view hub, std::string_view workflow);
// WORKFLOWS/<wf>, the base of the state table's lock file <wf>.LCK.
std::optional<std::string> stateLockBase(std::string_view hub, std::string_view workflow);
// WORKFLOWS/<wf>/<wf>.DBF, the queue table; its existence makes the workflow valid.
std::optional<std::string> queueTablePath(std::string_view hub, std::string_view workflow);
// WORKFLOWS/<wf>/DocInfo.DBF, the document information table.
std::optional<std::string> docInfoPath(std::string_view hub, std::string_view workflow);
// WORKFLOWS/<wf>/Submission, the base of the submissions' lock file.
std::optional<std::string> submissionLockBase(std::string_view hub, std::string_view workflow);
// WORKFLOWS/<wf>/DOCS/<document>, the document's folder.
std::optional<std::string> docFolderPath(std::string_view hub, std::string_view workflow, std::string_view document);

// The system log tables.
std::string activeDocPath(std::string_view hub);    // SYSTEMLOG/ActiveDoc.DBF
std::string finishedDocPath(std::string_view hub);  // SYSTEMLOG/FinishedDoc.DBF
std::string docEventPath(std::string_view hub);     // SYSTEMLOG/DocEvent.DBF
// SYSTEMLOG/<station>.DBF, the event log of one station.
std::optional<std::string> stationTablePath(std::string_view hub, std::string_view station);

// True when a name from outside may stand as one component of a hub path.
bool isPlainName(std::string_view name);

// The lock test of a group of tables: deletes <base>.LCK, then answers whether it
// still exists. A lock file that can be deleted is stale and disappears; one that
// stays is held open by its writer, so the tables are being written.
bool IsLockFilePresent(const std::string& base);

}  // namespace notifier::hub

// The format of a workgroup hub: its folder tree, the names of its tables and
// lock files, the layouts of the tables (fields in file order with their types
// and widths, the tags of their production indexes) and the codes the tables
// hold. The hub server writes the hub by these definitions and every reader
// (the Notifier) binds fields and tags by the same names.
//
// Every point in time is an N 19.8 number (the queue: N 19.9) holding an
// automation date, days since 30 December 1899 with the time as the fraction. A
// blank row (every field blank) stays in its table and counts as free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/XBase/Table.h"

namespace folvex::hub {

// Folders below the hub, and below a workflow's folder.
inline constexpr std::string_view kWorkflowsFolder = "WORKFLOWS";        // state tables, one folder per workflow
inline constexpr std::string_view kSystemLogFolder = "SYSTEMLOG";        // the system log tables
inline constexpr std::string_view kConfigsFolder = "CONFIGS";            // *.CFS, *.ID (active stations), *.CZF
inline constexpr std::string_view kDictionariesFolder = "DICTIONARIES";  // *.SPL
inline constexpr std::string_view kDocsFolder = "DOCS";                  // WORKFLOWS/<wf>/DOCS/<document>

// Table and lock file names. A workflow <wf> has WORKFLOWS/<wf>_STATE.DBF with the
// lock file WORKFLOWS/<wf>.LCK, and WORKFLOWS/<wf>/<wf>.DBF (its queue; its
// existence makes <wf> a workflow), WORKFLOWS/<wf>/DocInfo.DBF and the lock file
// WORKFLOWS/<wf>/Submission.LCK. A station <st> logs to SYSTEMLOG/<st>.DBF.
inline constexpr std::string_view kStateSuffix = "_STATE.DBF";
inline constexpr std::string_view kTableExtension = ".DBF";
inline constexpr std::string_view kLockExtension = ".LCK";
inline constexpr std::string_view kSubmissionLockBase = "Submission";
inline constexpr std::string_view kDocInfoTable = "DocInfo.DBF";
inline constexpr std::string_view kActiveDocTable = "ActiveDoc.DBF";
inline constexpr std::string_view kFinishedDocTable = "FinishedDoc.DBF";
inline constexpr std::string_view kDocEventTable = "DocEvent.DBF";
inline constexpr std::string_view kStationExtension = ".ID";  // CONFIGS/<station>.ID while the station runs

// A workflow's settings, WORKFLOWS/<wf>/Workflow.ini: [Folders] Watched and Output
// name its watched and output folders, relative ones below the workflow's folder;
// without a setting they are IN and OUT there.
inline constexpr std::string_view kWorkflowSettingsFile = "Workflow.ini";
inline constexpr std::string_view kFoldersSection = "Folders";
inline constexpr std::string_view kWatchedKey = "Watched";
inline constexpr std::string_view kOutputKey = "Output";
// The most of a workflow's settings file that is read.
inline constexpr int64_t kMaxWorkflowSettingsBytes = 64 * 1024;
// The folder a workflow's settings give for `key` (kWatchedKey or kOutputKey); the
// workflow's folder is WORKFLOWS/<wf>. The settings file is read only when it is a
// regular file, never through a link, and up to kMaxWorkflowSettingsBytes: anything
// else in its place raises 75 naming it (a missing one gives IN and OUT).
std::string workflowFolderSetting(const std::string& workflowFolder, std::string_view key);

// The layout version of a workflow's tables that readers may change.
inline constexpr int32_t kLayoutVersion = 268435462;  // 0x10000006

// PipeStatus of a workflow's state table.
namespace pipe {
inline constexpr int32_t Capped = 1;
inline constexpr int32_t Active = 2;  // the only state in which the server takes jobs
inline constexpr int32_t Stopped = 3;
inline constexpr int32_t Locked = 4;
}  // namespace pipe

// STATUS of the document logs.
namespace docstatus {
inline constexpr int32_t Hung = 251;
inline constexpr int32_t Finished = 252;
inline constexpr int32_t Pending = 253;  // submitted, not yet taken on
inline constexpr int32_t Active = 255;
inline constexpr int32_t FinishedWithErrors = 508;
}  // namespace docstatus

// TYPE of the event logs.
namespace eventtype {
inline constexpr int32_t Information = 1;
inline constexpr int32_t Warning = 2;
inline constexpr int32_t Error = 3;
inline constexpr int32_t Diagnostic = 4;
inline constexpr int32_t Result = 5;
}  // namespace eventtype

// The separator of a document log row's ERRORS: DocEvent.DBF record numbers.
inline constexpr char kErrorListSeparator = '|';

// WORKFLOWS/<wf>_STATE.DBF: one row, no tags.
enum StateField { S_Creator, S_PipeStatus, S_Created, S_ChangedBy, S_TState, S_Spawned, S_Version };
const std::vector<xb::FieldDef>& stateFields();

// WORKFLOWS/<wf>/<wf>.DBF, the queue.
enum QueueField {
  Q_DateTime, Q_Priority, Q_QueueName, Q_Instance, Q_OrgPath, Q_FileName, Q_DocName, Q_ConfigFile, Q_FileStatus,
  Q_AgentName, Q_AgentInst, Q_Computer, Q_Creator, Q_Retries, Q_SortString, Q_CommitFail, Q_PingLast, Q_PingNew
};
const std::vector<xb::FieldDef>& queueFields();
const std::vector<xb::TagDef>& queueTags();  // QueueTag, DocTag, FStatTag, TimeTag

// WORKFLOWS/<wf>/DocInfo.DBF: no tags.
enum DocInfoField { I_DocName, I_DocOwner, I_LockOwner, I_RootPath, I_Status, I_HasFailed, I_Copy, I_Complete,
                    I_DocTime, I_Station };
const std::vector<xb::FieldDef>& docInfoFields();

// SYSTEMLOG/ActiveDoc.DBF and SYSTEMLOG/FinishedDoc.DBF.
enum DocLogField { D_DOCNAME, D_SUBMITTER, D_WORKFLOW, D_MACHINE, D_START, D_FINISH, D_SUBMITTED, D_STATUS, D_ERRORS };
const std::vector<xb::FieldDef>& docLogFields();
// SUBMITTAG (submitted rows in submission order), DOCTAG, WFTAG, BLANK (free rows:
// a blank MACHINE).
const std::vector<xb::TagDef>& activeDocTags();
const std::vector<xb::TagDef>& finishedDocTags();  // SUBMITTAG
enum ActiveDocTag { T_SUBMITTAG, T_DOCTAG, T_WFTAG, T_BLANK };

// SYSTEMLOG/DocEvent.DBF and every SYSTEMLOG/<station>.DBF.
enum EventLogField { E_DATETIME, E_DOCNAME, E_MACHINE, E_CREATOR, E_TYPE, E_MESSAGE, E_WORKFLOW };
const std::vector<xb::FieldDef>& eventLogFields();
const std::vector<xb::TagDef>& eventLogTags();  // BLANK

// The positions of a layout's fields in an open table, in layout order. Raises the
// engine's NoSuchField when the table lacks one.
std::vector<int> bindFields(const xb::Table& table, const std::vector<xb::FieldDef>& layout);
// Binds the named tags of the production index; a tag the index lacks binds as none.
std::vector<xb::TagRef> bindTags(const xb::Table& table, const std::vector<xb::TagDef>& tags);

// True when `utf8` survives a character field of `width` as it stands: it holds
// only Windows-1252 characters, fits the field and ends in no blank (which the
// field's padding would lose). A name that does not cannot be found again by it.
bool fitsTextField(std::string_view utf8, int width);

// A number field of the current row read as a whole number (codes, statuses, versions).
int32_t wholeNumber(const xb::Table& table, int field);

}  // namespace folvex::hub

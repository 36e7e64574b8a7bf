// The layouts of the hub's tables as the conversion server writes them: fields in
// file order, with their types and widths, and the tags of their production
// indexes. The readers bind fields by these names; the test hubs are built from
// the same definitions.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/XBase/Table.h"

namespace notifier::tables {

// The layout version of a workflow's tables that the Notifier may change.
inline constexpr int32_t kLayoutVersion = 268435462;  // 0x10000006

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
const std::vector<xb::TagDef>& activeDocTags();    // SUBMITTAG, DOCTAG, WFTAG, BLANK
const std::vector<xb::TagDef>& finishedDocTags();  // SUBMITTAG

// SYSTEMLOG/DocEvent.DBF and every SYSTEMLOG/<station>.DBF.
enum EventLogField { E_DATETIME, E_DOCNAME, E_MACHINE, E_CREATOR, E_TYPE, E_MESSAGE, E_WORKFLOW };
const std::vector<xb::FieldDef>& eventLogFields();
const std::vector<xb::TagDef>& eventLogTags();  // BLANK

// The positions of a layout's fields in an open table, in layout order. Raises the
// engine's NoSuchField when the table lacks one.
std::vector<int> bindFields(const xb::Table& table, const std::vector<xb::FieldDef>& layout);
// Binds the named tags of the production index; a tag the index lacks binds as none.
std::vector<xb::TagRef> bindTags(const xb::Table& table, const std::vector<xb::TagDef>& tags);

// A number field of the current row read as a whole number (codes, statuses, versions).
int32_t wholeNumber(const xb::Table& table, int field);

}  // namespace notifier::tables

// The layouts of the hub's tables, as the hub's own format gives them
// (Platform/FolvexCapture/HubFormat.h): the readers bind fields and tags by these
// names, and the test hubs are built from the same definitions.
#pragma once

#include "Platform/FolvexCapture/HubFormat.h"

namespace notifier::tables {

// The layout version of a workflow's tables that the Notifier may change.
using folvex::hub::kLayoutVersion;

// WORKFLOWS/<wf>_STATE.DBF: one row, no tags.
using enum folvex::hub::StateField;
using folvex::hub::stateFields;

// WORKFLOWS/<wf>/<wf>.DBF, the queue: QueueTag, DocTag, FStatTag, TimeTag.
using enum folvex::hub::QueueField;
using folvex::hub::queueFields;
using folvex::hub::queueTags;

// WORKFLOWS/<wf>/DocInfo.DBF: no tags.
using enum folvex::hub::DocInfoField;
using folvex::hub::docInfoFields;

// SYSTEMLOG/ActiveDoc.DBF (SUBMITTAG, DOCTAG, WFTAG, BLANK) and FinishedDoc.DBF (SUBMITTAG).
using enum folvex::hub::DocLogField;
using folvex::hub::activeDocTags;
using folvex::hub::docLogFields;
using folvex::hub::finishedDocTags;

// SYSTEMLOG/DocEvent.DBF and every SYSTEMLOG/<station>.DBF: BLANK.
using enum folvex::hub::EventLogField;
using folvex::hub::eventLogFields;
using folvex::hub::eventLogTags;

// Binding by name (a missing field raises NoSuchField, a missing tag binds as
// none) and whole numbers of the current row.
using folvex::hub::bindFields;
using folvex::hub::bindTags;
using folvex::hub::wholeNumber;

}  // namespace notifier::tables

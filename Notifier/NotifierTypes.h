// The enumerations of the Notifier's interfaces: the status every method with a
// trailing Status reports, a workflow's state, a document's state in the logs and
// the kind of a station log entry.
#pragma once

#include <cstdint>

namespace notifier {

// "Notifier return codes": the value of every trailing Status out-parameter.
enum CaptureNotifierStatus : int32_t {
  NE_SUCCESS = 1,              // the method did its work
  NE_UNEXPECTEDEXCEPTION = 2,  // an exception (an exhausted resource or a fault) was caught inside it
  NE_HUBNOTSET = 3,            // no hub path is set
  NE_INVALIDWORKFLOW = 4,      // the workflow check failed
  NE_HUBACCESSERROR = 5,       // reading or changing a workflow table failed
  NE_INVALIDHUB = 6,           // the hub check failed
  NE_QUERYFAILURE = 7,         // a log reader failed
};

// "Workflow Status codes".
enum CaptureWorkflowStatus : int32_t {
  WS_ACTIVE = 1,
  WS_CAPPED = 2,
  WS_STOPPED = 3,
  WS_LOCKED = 4,
};

// "Document Status codes".
enum CaptureDocStatus : int32_t {
  DS_PENDING = 1,
  DS_ACTIVE = 2,
  DS_FINISHED = 3,
  DS_FINISHEDHADERRORS = 4,
  DS_HUNG = 5,
};

// "Station log event types": the TYPE field of the event logs, as it stands.
enum StationLogEventType : int32_t {
  SL_INFO = 1,
  SL_WARNING = 2,
  SL_ERROR = 3,
  SL_DIAGNOSTIC = 4,
  SL_RESULT = 5,
};

// The workflow state of a state table's PipeStatus (1 capped, 2 active, 3 stopped,
// 4 locked); 0 for any other value.
int32_t workflowStatusOf(int32_t pipeStatus);

// The document state of a document log's STATUS code (253 pending, 255 active,
// 252 finished, 508 finished with errors, 251 hung); 0 for any other code.
int32_t docStatusOf(int32_t statusCode);

// The event type of an event log's TYPE when it is 1 to 5; 0 for any other number.
int32_t eventTypeOf(int32_t type);

}  // namespace notifier

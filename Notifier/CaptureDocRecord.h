// CaptureDocRecord: a read-only view of one row of the active or finished
// document log. The notifier hands one out per log entry; the object owns the
// one-row block the log reader filled and frees it, once, when its last
// reference goes. A record a client creates itself holds no block: its texts are
// empty and its numbers and dates 0.
//
// Free-threaded: any thread may call it; its own lock orders the reads.
#pragma once

#include <cstdint>
#include <string>

#include "Notifier/RecordBlocks.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace notifier {

inline constexpr const char* kProgIdCaptureDocRecord = "Notifier.CaptureDocRecord";
inline constexpr const char* kProgIdCaptureDocRecord1 = "Notifier.CaptureDocRecord.1";

// Dispatch identifiers of ICaptureDocRecord.
namespace dispid_docrecord {
inline constexpr int32_t DocName = 1;
inline constexpr int32_t Workflow = 2;
inline constexpr int32_t TaskCreator = 3;
inline constexpr int32_t Machine = 4;
inline constexpr int32_t Status = 5;
inline constexpr int32_t RecordNum = 6;
inline constexpr int32_t SubmitTime = 7;
inline constexpr int32_t StartTime = 8;
inline constexpr int32_t FinishedTime = 9;
inline constexpr int32_t ErrorList = 10;
}  // namespace dispid_docrecord

// Read-only properties in slot order.
class ICaptureDocRecord : public virtual rt::Object {
 public:
  virtual std::string get_DocName() = 0;
  virtual std::string get_Workflow() = 0;  // the workflow that holds the document
  virtual std::string get_TaskCreator() = 0;  // the user who submitted it
  virtual std::string get_Machine() = 0;  // the computer it was submitted from
  // The STATUS code as a CaptureDocStatus; 0 for a code outside that list.
  virtual int32_t get_Status() = 0;
  virtual int32_t get_RecordNum() = 0;  // the row's record number in its table
  virtual rt::DateValue get_SubmitTime() = 0;
  virtual rt::DateValue get_StartTime() = 0;  // when the first agent started on it
  virtual rt::DateValue get_FinishedTime() = 0;
  // DocEvent record numbers joined with "|", the argument of the error-text lookup.
  virtual std::string get_ErrorList() = 0;
};

// A record that takes over `block` (its first row is the record's row); an empty
// block makes a record without a row.
rt::Ref<ICaptureDocRecord> newCaptureDocRecord(RecordBlock<DocRecordData> block);
// A record without a row, as the class factory makes it for a client.
rt::Ref<rt::Object> createCaptureDocRecord();

}  // namespace notifier

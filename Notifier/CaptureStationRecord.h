// CaptureStationRecord: a read-only view of one row of a station's event log.
// The notifier hands one out per log entry; the object owns the one-row block the
// log reader filled and frees it, once, when its last reference goes. A record a
// client creates itself holds no block: its texts are empty and its numbers and
// dates 0.
//
// Free-threaded: any thread may call it; its own lock orders the reads.
#pragma once

#include <cstdint>
#include <string>

#include "Notifier/RecordBlocks.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace notifier {

inline constexpr const char* kProgIdCaptureStationRecord = "Notifier.CaptureStationRecord";
inline constexpr const char* kProgIdCaptureStationRecord1 = "Notifier.CaptureStationRecord.1";

// Dispatch identifiers of ICaptureStationRecord.
namespace dispid_stationrecord {
inline constexpr int32_t DocName = 1;
inline constexpr int32_t Type = 2;
inline constexpr int32_t Creator = 3;
inline constexpr int32_t RecordNum = 4;
inline constexpr int32_t Message = 5;
inline constexpr int32_t Workflow = 6;
inline constexpr int32_t RecordTime = 7;
}  // namespace dispid_stationrecord

// Read-only properties in slot order. The row's Machine has no property.
class ICaptureStationRecord : public virtual rt::Object {
 public:
  virtual std::string get_DocName() = 0;
  // The TYPE as a StationLogEventType when it is 1 to 5; 0 otherwise.
  virtual int32_t get_Type() = 0;
  virtual std::string get_Creator() = 0;  // who wrote the message
  virtual int32_t get_RecordNum() = 0;
  virtual std::string get_Message() = 0;
  virtual std::string get_Workflow() = 0;
  virtual rt::DateValue get_RecordTime() = 0;  // when the entry was written
};

// A record that takes over `block` (its first row is the record's row); an empty
// block makes a record without a row.
rt::Ref<ICaptureStationRecord> newCaptureStationRecord(RecordBlock<StationRecordData> block);
// A record without a row, as the class factory makes it for a client.
rt::Ref<rt::Object> createCaptureStationRecord();

}  // namespace notifier

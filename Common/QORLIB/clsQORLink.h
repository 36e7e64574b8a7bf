// The link record: one field link (destination, kind of source, source, caption)
// that the PDF release server, the field links control and the setup panels hold
// for every link they work on. A new record has empty texts and SourceType 0.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OrvaneCapture/ReleaseLinks.h"
#include "Platform/Runtime/Object.h"

namespace qorlib {

inline constexpr const char* kProgIdQORLink = "QorLib4.QORLink";

// Dispatch identifiers of _QORLink.
namespace dispid_link {
inline constexpr int32_t Destination = 0x40030000;
inline constexpr int32_t SourceType = 0x40030001;
inline constexpr int32_t Source = 0x40030002;
inline constexpr int32_t Caption = 0x40030003;
inline constexpr int32_t CopyFrom = 0x60030000;
}  // namespace dispid_link

// Members in the order of the interface table; the properties are plain stored values.
class _QORLink : public virtual rt::Object {
 public:
  virtual std::string get_Destination() = 0;
  virtual void put_Destination(const std::string& value) = 0;
  virtual int32_t get_SourceType() = 0;  // an orvane::ReleaseLinkSourceType
  virtual void put_SourceType(int32_t value) = 0;
  virtual std::string get_Source() = 0;
  virtual void put_Source(const std::string& value) = 0;
  virtual std::string get_Caption() = 0;
  virtual void put_Caption(const std::string& value) = 0;
  // Copies destination, source type and source of a release link (read in that
  // order); the caption stays. A null link raises 91.
  virtual void CopyFrom(orvane::ReleaseLink* link) = 0;
};

}  // namespace qorlib

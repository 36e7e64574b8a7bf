// The field links of a release setup: each maps a source (index field, batch
// field, capture value, text constant or document id) to a destination field of
// the release target. A link is identified by its destination (exact letter case).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OrvaneCapture/ReleaseLinkSourceType.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace orvane {

class ReleaseLink : public virtual rt::Object {
 public:
  virtual std::string get_Source() = 0;
  virtual void put_Source(const std::string& value) = 0;
  // Any number is kept as given; ReleaseLinkSourceType names the known kinds.
  virtual int32_t get_SourceType() = 0;
  virtual void put_SourceType(int32_t value) = 0;
  // The key; fixed once the link is stored.
  virtual std::string get_Destination() = 0;
};

// Enumerates its links (rt::Enumerable) in stored order.
class ReleaseLinks : public rt::Enumerable {
 public:
  virtual int32_t Count() = 0;
  // The link whose destination is the text `key`, or the link at a 1-based
  // position for a number. Absent: ORV_E_ITEM_NOT_FOUND.
  virtual rt::Ref<ReleaseLink> Item(const rt::Variant& key) = 0;
  // Stores a link and returns it. A destination already held keeps its place and
  // takes the new source and source type.
  virtual rt::Ref<ReleaseLink> Add(const std::string& source, int32_t sourceType,
                                   const std::string& destination) = 0;
  // Removes the link with that destination (or position). Absent: ORV_E_ITEM_NOT_FOUND.
  virtual void Remove(const rt::Variant& key) = 0;
  virtual void RemoveAll() = 0;
};

}  // namespace orvane

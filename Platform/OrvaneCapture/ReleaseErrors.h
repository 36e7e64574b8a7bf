// Error numbers of the release interface. Every failure reaches the caller as an
// rt::Error with one of these numbers (or a runtime number such as 13 for an
// argument of the wrong kind).
#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// Item or Remove with a key, name or index that the collection does not hold.
// Description: "<Collection>: no item '<key>'"; source: "OrvaneRelease.<Collection>".
inline constexpr int32_t ORV_E_ITEM_NOT_FOUND = static_cast<int32_t>(0x80043001u);

// Status of ReleaseSetupData::Open when no capture database stands behind the
// object (the in-memory implementation).
inline constexpr int32_t ORV_OPEN_NO_DATABASE = 1;

[[noreturn]] void raiseItemNotFound(const std::string& collection, const std::string& key);

}  // namespace orvane

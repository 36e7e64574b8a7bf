/*
 * Builds the not-found error, naming the collection in both its source and its text.
 */
#include "Platform/OrvaneCapture/ReleaseErrors.h"

#include "Platform/Runtime/Error.h"

namespace orvane {

void raiseItemNotFound(const std::string& collection, const std::string& key) {
  rt::raise(ORV_E_ITEM_NOT_FOUND, "OrvaneRelease." + collection, collection + ": no item '" + key + "'");
}

}  // namespace orvane

// The kinds of source a field link of a release setup can have.
#pragma once

#include <cstdint>

namespace orvane {

enum ReleaseLinkSourceType : int32_t {
  VRK_REL_UNDEFINED_LINK = -1,  // no source chosen yet
  VRK_REL_INDEXFIELD = 0,
  VRK_REL_TEXTCONSTANT = 1,
  VRK_REL_VARIABLE = 2,  // a capture value
  VRK_REL_BATCHFIELD = 3,
  VRK_REL_DOCUMENTID = 4,
};

}  // namespace orvane

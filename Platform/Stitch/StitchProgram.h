// One run of the merge program, as a function so that tests can also run it
// inside their own process (where the file layer's faults apply).
#pragma once

#include <string>

#include "Platform/Stitch/StitchProtocol.h"

namespace stitch {

// Reads the request in `folder`, merges the two named files of that folder and
// writes the answer there. Returns the result; when even the answer cannot be
// written, WriteFailed. Never throws.
StitchResult runStitch(const std::string& folder);

}  // namespace stitch

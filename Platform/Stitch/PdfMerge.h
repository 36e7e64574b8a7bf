// The merge itself: the pages of one PDF appended to another, in place.
#pragma once

#include <string>

#include "Platform/Stitch/StitchProtocol.h"

namespace stitch {

struct MergeOutcome {
  StitchResult result = StitchResult::Success;
  std::string note;  // what happened, in words, for the answer's first field
};

// Appends every page of the PDF `secondPath` to the PDF `firstPath`. The merged
// document is written beside the first file and then renamed over it, so a
// failure at any point leaves the first file as it was; the second is never
// changed. Names that differ from a file's only in letter case find it. The
// parts are read only when they are regular files (a link is unreadable); the
// merged file keeps the first part's mode, and a read-only first part is
// refused with WriteFailed.
MergeOutcome appendPdf(const std::string& firstPath, const std::string& secondPath);

}  // namespace stitch

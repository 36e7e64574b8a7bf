// The merge itself: the pages of one PDF appended to another, in place.
#pragma once

#include <string>

#include "Platform/Stitch/StitchProtocol.h"

namespace stitch {

struct MergeOutcome {
  StitchResult result = StitchResult::Success;
  std::string note;  // what happened, in words, for the answer's first field
};

// Appends every page of the PDF `secondPath` to the PDF `firstPath`. Both parts
// must read whole: a part that is damaged anywhere (cut short, an object that
// cannot be read) is refused with its own result (FirstUnreadable,
// SecondUnreadable), and a merged document that does not read back whole with
// the pages of both is refused with WriteFailed. The merged document keeps the
// first part's bytes and adds the second's pages after them as an update of the
// document (written anew only when the first part cannot take an update: it is
// encrypted, linearized or ends in a cross-reference stream). The update is
// appended to the first file (cut back if the write fails); a document written
// anew goes beside it and is renamed over it. Either way a failure leaves the
// first file as it was; the second is never changed. Names that differ from a file's only in letter case find it. The
// parts are read only when they are regular files (a link is unreadable); the
// merged file keeps the first part's mode, and a read-only first part is
// refused with WriteFailed.
MergeOutcome appendPdf(const std::string& firstPath, const std::string& secondPath);

}  // namespace stitch

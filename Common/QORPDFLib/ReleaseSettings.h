// The settings a release hands its back end: the release entry reads the
// document class's PDF settings once and copies those of the back end's engine
// version into it before the engine runs. An engine reads nothing else, so a
// setting left out here is silently lost for every document.
#pragma once

#include <cstdint>

#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"

namespace pdfserv {

// Copies into `back`, by its DrumethVersion (2 or 3), that engine's settings
// from `settings`, then the four header values for every version. Engine 3 also
// takes `documentId` as its OCDocID and the settings' DeleteHungDoc as its
// DeleteOnHung. Nothing else of `back` changes.
void CopySettingsToBack(_clsQORPdfFront& settings, int32_t documentId, clsQORPdfBack& back);

}  // namespace pdfserv

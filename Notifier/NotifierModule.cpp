// The Notifier library: the classes it serves by program identifier, and the
// engine context it keeps from load to unload.
#include "Notifier/CaptureDocRecord.h"
#include "Notifier/CaptureStationRecord.h"
#include "Notifier/EngineContext.h"
#include "Platform/Runtime/Module.h"

namespace {
// Made while the library loads and released when it unloads; it opens no table.
[[maybe_unused]] notifier::EngineContext& loadContext = notifier::libraryContext();
}  // namespace

QOR_MODULE_CLASSES({
    {notifier::kProgIdCaptureDocRecord, "Free", notifier::createCaptureDocRecord},
    {notifier::kProgIdCaptureDocRecord1, "Free", notifier::createCaptureDocRecord},
    {notifier::kProgIdCaptureStationRecord, "Free", notifier::createCaptureStationRecord},
    {notifier::kProgIdCaptureStationRecord1, "Free", notifier::createCaptureStationRecord},
})

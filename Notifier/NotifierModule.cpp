// The Notifier library: the classes it serves by program identifier, and the
// engine context it keeps from load to unload.
#include "Notifier/CaptureDocRecord.h"
#include "Notifier/CaptureNotifier.h"
#include "Notifier/CaptureStationRecord.h"
#include "Notifier/EngineContext.h"
#include "Notifier/LibraryObjects.h"
#include "Platform/Runtime/Module.h"

namespace {
// Made while the library loads and released when it unloads; it opens no table.
[[maybe_unused]] notifier::EngineContext& loadContext = notifier::libraryContext();
}  // namespace

QOR_MODULE_CLASSES({
    // The notifier cannot be part of an aggregate.
    {notifier::kProgIdCaptureNotifier, "Free", notifier::createCaptureNotifier, false},
    {notifier::kProgIdCaptureNotifier1, "Free", notifier::createCaptureNotifier, false},
    {notifier::kProgIdCaptureDocRecord, "Free", notifier::createCaptureDocRecord},
    {notifier::kProgIdCaptureDocRecord1, "Free", notifier::createCaptureDocRecord},
    {notifier::kProgIdCaptureStationRecord, "Free", notifier::createCaptureStationRecord},
    {notifier::kProgIdCaptureStationRecord1, "Free", notifier::createCaptureStationRecord},
})

namespace notifier {
void countAmongLibraryObjects(rt::Object& object) { object.countIn(&qorLiveObjects); }
}  // namespace notifier

// The classes of the release interface that this library serves, by program identifier.
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/Module.h"

QOR_MODULE_CLASSES({
    {orvane::kProgIdReleaseSetupData, "Apartment", [] { return rt::Ref<rt::Object>(orvane::newMemoryReleaseSetupData()); }},
    {orvane::kProgIdReleaseData, "Apartment", [] { return rt::Ref<rt::Object>(orvane::newMemoryReleaseData()); }},
})

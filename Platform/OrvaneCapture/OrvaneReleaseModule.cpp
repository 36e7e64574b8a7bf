// The classes of the release interface and the batch database that this library
// serves, by program identifier.
#include "Platform/OrvaneCapture/BatchDatabase.h"
#include "Platform/OrvaneCapture/DbReleaseSetupData.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/ReleaseScripts.h"
#include "Platform/Runtime/Module.h"

// Each row gives a program identifier, a threading model and a factory. The factories convert
// their result to rt::Ref<rt::Object>, which lets classes of different interfaces share one table.
// Setup data comes from the database implementation, while release data created by name is the
// in-memory one.
QOR_MODULE_CLASSES({
    {orvane::kProgIdReleaseSetupData, "Apartment", [] { return rt::Ref<rt::Object>(orvane::newDbReleaseSetupData()); }},
    {orvane::kProgIdReleaseData, "Apartment", [] { return rt::Ref<rt::Object>(orvane::newMemoryReleaseData()); }},
    {orvane::kProgIdDbLogin, "Apartment", [] { return rt::Ref<rt::Object>(orvane::newDbLogin()); }},
    {orvane::kProgIdReleaseController, "Apartment", [] { return rt::Ref<rt::Object>(orvane::newReleaseController()); }},
    {orvane::kProgIdReleaseScriptRunner, "Apartment",
     [] { return rt::Ref<rt::Object>(orvane::newReleaseScriptRunner()); }},
})

// The class this library serves. Creation fails, as where the server is not
// installed, while a test has switched the server off (ServerFaults.h).
#include "Platform/FolvexCapture/CaptureServer.h"
#include "Platform/FolvexCapture/ServerFaults.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Module.h"

QOR_MODULE_CLASSES({
    {folvex::kProgIdCaptureServer, "Apartment",
     [] {
       if (!folvex::serverInstalled()) rt::raise(rt::err::CannotCreateObject);
       return folvex::newCaptureServer();
     }},
})

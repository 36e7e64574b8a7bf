// The classes QorLib4 serves, by program identifier.
#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/clsQORIni.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLIB/clsQORLog.h"
#include "Platform/Runtime/Module.h"

QOR_MODULE_CLASSES({
    {qorlib::kProgIdQORLog, "Apartment", qorlib::newQORLog},
    {qorlib::kProgIdQORLibrary, "Apartment", qorlib::newQORLibrary},
    {qorlib::kProgIdQORIni, "Apartment", qorlib::newQORIni},
})

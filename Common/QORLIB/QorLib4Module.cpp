// The classes QorLib4 serves, by program identifier.
#include "Common/QORLIB/QorLib4Classes.h"
#include "Common/QORLIB/clsQORAction.h"
#include "Common/QORLIB/clsQORConstant.h"
#include "Common/QORLIB/clsQORCustomPropertyHelper.h"
#include "Common/QORLIB/clsQORBrowse.h"
#include "Common/QORLIB/clsQORIni.h"
#include "Common/QORLIB/clsQORInternational.h"
#include "Common/QORLIB/clsQORLibrary.h"
#include "Common/QORLIB/clsQORLink.h"
#include "Common/QORLIB/clsQORLog.h"
#include "Common/QORLIB/clsQORLogin.h"
#include "Platform/Runtime/Module.h"

// Lists the library's creatable classes for the runtime. Each entry joins a program identifier,
// the "Apartment" threading model, in which COM calls an object on the thread of its own
// apartment, and the factory that makes a new object. The identifiers are the same constants that
// code inside the library uses to create objects by name, so both sides stay in step.
QOR_MODULE_CLASSES({
    {qorlib::kProgIdQORLog, "Apartment", qorlib::newQORLog},
    {qorlib::kProgIdQORLibrary, "Apartment", qorlib::newQORLibrary},
    {qorlib::kProgIdQORLink, "Apartment", qorlib::newQORLink},
    {qorlib::kProgIdQORCustomPropertyHelper, "Apartment", qorlib::newQORCustomPropertyHelper},
    {qorlib::kProgIdQORConstant, "Apartment", qorlib::newQORConstant},
    {qorlib::kProgIdQORAction, "Apartment", qorlib::newQORAction},
    {qorlib::kProgIdQORIni, "Apartment", qorlib::newQORIni},
    {qorlib::kProgIdQORInternational, "Apartment", qorlib::newQORInternational},
    {qorlib::kProgIdQORBrowse, "Apartment", qorlib::newQORBrowse},
    {qorlib::kProgIdQORLogin, "Apartment", qorlib::newQORLogin},
})

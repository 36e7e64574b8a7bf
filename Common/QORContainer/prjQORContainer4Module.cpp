// The class prjQORContainer4 serves, by program identifier.
#include "Common/QORContainer/QORContainerImpl.h"
#include "Platform/Runtime/Module.h"

QOR_MODULE_CLASSES({
    rt::moduleClass<qorcntnr::QORContainer>(qorcntnr::kProgIdQORContainer),
})

// The classes QORLinksCtl4 serves, by program identifier.
#include "Common/QORLinksCtl/QORLinksImpl.h"
#include "Platform/Runtime/Module.h"

QOR_MODULE_CLASSES({
    rt::moduleClass<qorlinks::QORLinks>(qorlinks::kProgIdQORLinks),
})

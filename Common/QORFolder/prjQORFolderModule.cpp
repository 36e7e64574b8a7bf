// The class prjQORFolder serves, by program identifier.
#include "Common/QORFolder/QORFolderImpl.h"
#include "Platform/Runtime/Module.h"

QOR_MODULE_CLASSES({
    rt::moduleClass<qorfolder::QORFolder>(qorfolder::kProgIdQORFolder),
})

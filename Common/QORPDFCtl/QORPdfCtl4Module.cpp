// The classes QORPdfCtl4 serves, by program identifier.
#include "Common/QORPDFCtl/QORPdf.h"
#include "Common/QORPDFCtl/QORPdf3.h"
#include "Platform/Runtime/Module.h"

QOR_MODULE_CLASSES({
    rt::moduleClass<qorpdfctl::QORPdf3>(qorpdfctl::kProgIdQORPdf3),
    rt::moduleClass<qorpdfctl::QORPdf>(qorpdfctl::kProgIdQORPdf),
})

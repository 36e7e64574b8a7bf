// The classes pdfserv4 serves, by program identifier.
#include "Common/QORPDFLib/QORPdfServ4Classes.h"
#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/clsQORPdfGlobal.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/Runtime/Module.h"

// Registers three classes with the runtime, each row pairing a program identifier and its
// Apartment threading model with the pdfserv function that creates the object.
QOR_MODULE_CLASSES({
    {pdfserv::kProgIdQORPdfFront, "Apartment", pdfserv::newQORPdfFront},
    {pdfserv::kProgIdQORPdfGlobal, "Apartment", pdfserv::newQORPdfGlobal},
    {pdfserv::kProgIdQORPdfRelease, "Apartment", pdfserv::newQORPdfRelease},
})

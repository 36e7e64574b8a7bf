// Creators of the server's classes, for its class list and for classes of the
// server that make each other.
#pragma once

#include "Platform/Runtime/Object.h"

namespace pdfserv {

rt::Ref<rt::Object> newQORPdfGlobal();
rt::Ref<rt::Object> newQORPdfFront();
rt::Ref<rt::Object> newQORPdfRelease();

}  // namespace pdfserv

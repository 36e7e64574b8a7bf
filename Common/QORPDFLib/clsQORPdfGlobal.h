// The server's global object: turns a settings error code into its message text.
// Clients reach it as an application object (rt::GlobalObject(kProgIdQORPdfGlobal))
// or create their own.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"

namespace pdfserv {

inline constexpr const char* kProgIdQORPdfGlobal = "QORPdfServ4.clsQORPdfGlobal";

namespace dispid_global {
inline constexpr int32_t GetErrorMessage = 0x60030000;
}  // namespace dispid_global

class _clsQORPdfGlobal : public virtual rt::Object {
 public:
  // The text of a QOR_ERR_PDFFRONTEND_ENUM code that has one (codes 0 to 12 and 24
  // to 30 of the enumeration); "Unknown error" for any other number. Raises nothing.
  virtual std::string GetErrorMessage(int32_t lError) = 0;
};

}  // namespace pdfserv

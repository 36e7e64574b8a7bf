#include "Common/QORPDFCtl/TextError.h"

#include "Platform/Runtime/Error.h"
#include "Platform/System/DialogService.h"

namespace qorpdfctl {

void TextError::LogTheError(int32_t& ErrNum, std::string& ErrMsg, std::string& SourceFile, int16_t& /*LineNo*/,
                            bool& ReRaise, bool& /*Display*/) {
  const std::string numbered = ErrMsg + "\r(#" + std::to_string(ErrNum) + ")";
  const int32_t style = sys::mb::OKOnly | sys::mb::Exclamation;
  try {
    sys::dialogs().messageBox(numbered, style, TitleString);
  } catch (const rt::Error& e) {
    try {
      sys::dialogs().messageBox("An error " + std::to_string(e.number()) + " - " + e.description() +
                                    " happened logging this error.\r\n" + numbered,
                                style, TitleString);
    } catch (const rt::Error&) {
      // Nothing more can be shown; the re-raise below still tells the caller.
    }
  }
  if (ReRaise) throw rt::Error(ErrNum, SourceFile, ErrMsg);
}

void TextError::show(int32_t errNum, const std::string& errMsg, const std::string& sourceFile) {
  int32_t n = errNum;
  std::string msg = errMsg, source = sourceFile;
  int16_t line = 0;
  bool reRaise = false, display = true;
  LogTheError(n, msg, source, line, reRaise, display);
}

}  // namespace qorpdfctl

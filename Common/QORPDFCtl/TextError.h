// The panels' error reporter: shows an error in a message box and, when asked,
// raises it again.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"

namespace qorpdfctl {

class TextError : public rt::Object {
 public:
  std::string typeName() const override { return "TextError"; }

  // The message box's title.
  std::string TitleString = "Text ERROR";

  // Shows ErrMsg and "(#ErrNum)" on the next line (whatever Display says: there is
  // no log to write instead); when that box cannot be shown, a box that also names
  // the failure. With ReRaise, raises ErrNum from SourceFile with ErrMsg afterwards.
  void LogTheError(int32_t& ErrNum, std::string& ErrMsg, std::string& SourceFile, int16_t& LineNo, bool& ReRaise,
                   bool& Display);

  // The same with values, for the panels' own reports (never raises again).
  void show(int32_t errNum, const std::string& errMsg, const std::string& sourceFile);
};

}  // namespace qorpdfctl

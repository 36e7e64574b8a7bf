/*
 * Holds the wording of the frame's captions, messages and error texts in one table built on first
 * use, from which GetErrorText also draws after turning an error number into a text id.
 */
#include "Common/QORContainer/QORContainerStrings.h"

#include "Common/QORContainer/QORContainer.h"

namespace qorcntnr {

const rt::StringTable& strings() {
  // A function-local static is built at the first call and shared by later ones, so callers may
  // keep the returned reference.
  static const rt::StringTable table{
      {text::BatchClassLabel, "Batch Class:"},
      {text::DocClassLabel, "Document Class:"},
      {text::OK, "OK"},
      {text::Cancel, "Cancel"},
      {text::Apply, "&Apply"},
      {text::Help, "&Help"},
      {text::NewScriptName, "<QORContainer.ScriptName property sets this title>"},
      {text::LegalNotice,
       "This component is part of the Qor add-on pack for Orvane Capture. All rights reserved. Unauthorized "
       "reproduction or distribution of this program, or any portion of it, is prohibited."},
      {text::ReleaseScriptNameLabel, "Release Script Name&:"},
      {text::InitNotCalled, "INTERNAL ERROR: Call QORContainer.Init(SetupData) before showing this form."},
      {text::NoTabControl,
       "INTERNAL ERROR: There is no SSTab control on the QORContainer.  QORContainer will not function properly "
       "without an SSTab control."},
  };
  return table;
}

std::string GetErrorText(int32_t number) {
  switch (number) {
    case kErrInitNotCalled:
      return strings().load(text::InitNotCalled);
    case kErrNoTabControl:
      return strings().load(text::NoTabControl);
    default:
      // An unknown number yields an empty text, not an error, so a caller can tell that the number
      // is not the frame's own.
      return {};
  }
}

}  // namespace qorcntnr

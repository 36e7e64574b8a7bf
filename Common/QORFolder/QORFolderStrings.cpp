/*
 * Supplies the control's texts and turns its error numbers into raised errors. An error number
 * passes through GetErrorText, which picks a string id and loads it from the one shared table, and
 * raiseFolderError sends number, source and text out together.
 */
#include "Common/QORFolder/QORFolderStrings.h"

#include "Common/QORFolder/QORFolder.h"
#include "Platform/Runtime/Error.h"

namespace qorfolder {

const rt::StringTable& strings() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const rt::StringTable table{
      {text::LegalNotice,
       "This component is part of the Qor add-on pack for Orvane Capture. All rights reserved. Unauthorized "
       "reproduction or distribution of this program, or any portion of it, is prohibited."},
      {text::AddButton, "A&dd Folder"},
      {text::DeleteButton, "Dele&te Folder"},
      {text::RootName, "Folder Level "},
      {text::InvalidPropertyValue, "Invalid property value"},
      {text::FoldersExist, "Unable to make this change because folders already exist"},
      {text::UnableToAddDelete, "Unable to add or delete the folder"},
      {text::MinReached, "Unable to delete any more folders"},
      {text::MaxReached, "Unable to add any more folders"},
      {text::Unknown, "Unknown error"},
  };
  return table;
}

// For example 0x80040203 selects MaxReached and gives "Unable to add any more folders"; a number
// without a case still gets a text.
std::string GetErrorText(int32_t number) {
  switch (number) {
    case FoldersExist:
      return strings().load(text::FoldersExist);
    case UnableToAddDeleteFolder:
      return strings().load(text::UnableToAddDelete);
    case MinFoldersReached:
      return strings().load(text::MinReached);
    case MaxFoldersReached:
      return strings().load(text::MaxReached);
    case InvalidPropertyValue:
      return strings().load(text::InvalidPropertyValue);
    default:
      return strings().load(text::Unknown);
  }
}

void raiseFolderError(int32_t number) { rt::raise(number, "QORFolder", GetErrorText(number)); }

}  // namespace qorfolder

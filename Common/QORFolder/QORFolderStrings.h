// The folder-levels control's string table and its error texts.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/StringTable.h"

namespace qorfolder {

namespace text {
inline constexpr int32_t LegalNotice = 1, AddButton = 2, DeleteButton = 3, RootName = 4, InvalidPropertyValue = 5,
                         FoldersExist = 6, UnableToAddDelete = 7, MinReached = 8, MaxReached = 9, Unknown = 10;
}  // namespace text

const rt::StringTable& strings();

// The text of one of the control's error numbers ("Unknown error" for others).
std::string GetErrorText(int32_t number);

// Raises one of the control's errors: its number, the source "QORFolder", its text.
[[noreturn]] void raiseFolderError(int32_t number);

}  // namespace qorfolder

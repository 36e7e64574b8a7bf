// The library's string table: captions, messages and error texts by numeric id.
#pragma once

#include "Platform/Runtime/StringTable.h"

namespace qorlib {

const rt::StringTable& strings();

}  // namespace qorlib

// The grid's string table: captions, tooltips, menu texts and error texts by id.
#pragma once

#include "Platform/Runtime/StringTable.h"

namespace qorlinks {

const rt::StringTable& strings();

}  // namespace qorlinks

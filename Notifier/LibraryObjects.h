// The library's count of its live objects, which tells its host whether the
// library may be unloaded. The class factory counts what it makes; an object the
// library makes otherwise and hands to a client (a log row's record) is counted
// here, so that the library is not unloaded under it.
#pragma once

#include "Platform/Runtime/Object.h"

namespace notifier {

// Counts `object` among the library's live objects until it ends. Once per object.
void countAmongLibraryObjects(rt::Object& object);

}  // namespace notifier

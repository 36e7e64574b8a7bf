// The runtime's error object (Err): an automation object that carries an error's
// number, source, description and help data, readable by name as clients do.
#pragma once

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Object.h"

namespace rt {

// Wraps an error for a member that takes the runtime's error object.
Ref<Object> makeErrObject(const Error& error);

}  // namespace rt

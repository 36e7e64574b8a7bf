// The runtime error number a call raises, 0 when it raises none.
#pragma once

#include <functional>

#include "Platform/Runtime/Error.h"

namespace forms {

inline int32_t errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace forms

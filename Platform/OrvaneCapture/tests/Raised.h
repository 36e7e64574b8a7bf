// The number of the rt::Error a call raises, 0 when it raises none.
#pragma once

#include <cstdint>

#include "Platform/Runtime/Error.h"

namespace orvane {

template <class F>
int32_t raised(F&& call) {
  try {
    call();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace orvane

// Test helper: the number of the rt::Error a call raises, 0 when it raises none.
#pragma once

#include <cstdint>

#include "Platform/Runtime/Error.h"

namespace rt::test {

template <class F>
int32_t raisedError(F&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace rt::test

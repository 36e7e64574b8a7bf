// The whole error a call raises, for tests that check number, source and text.
#pragma once

#include <functional>

#include "Platform/Runtime/Error.h"

namespace pdfserv::test {

// The rt::Error that f raises; number 0 when it raises none.
inline rt::Error errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e;
  }
  return rt::Error(0, "", "no error");
}

}  // namespace pdfserv::test

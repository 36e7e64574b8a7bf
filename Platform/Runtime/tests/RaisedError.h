// Test helpers: what a call raises, as its number alone or as number, source and
// description; 0 (and empty texts) when it raises nothing.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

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

struct Raised {
  int32_t number = 0;
  std::string source, description;
  bool operator==(const Raised&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const Raised& r) {
    return os << r.number << " (" << r.source << ") " << r.description;
  }
};

template <class F>
Raised raisedWhole(F&& call) {
  try {
    call();
  } catch (const Error& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}

}  // namespace rt::test

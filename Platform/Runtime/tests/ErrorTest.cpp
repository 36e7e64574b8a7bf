#include "Platform/Runtime/Error.h"

#include <gtest/gtest.h>

namespace rt {

TEST(ErrorTest, RuntimeErrorsCarryTheirStandardText) {
  struct Case { int32_t number; const char* text; };
  for (const Case& c : {Case{6, "Overflow"}, Case{13, "Type mismatch"}, Case{429, "ActiveX component can't create object"},
                        Case{438, "Object doesn't support this property or method"},
                        Case{12345, "Application-defined or object-defined error"}}) {
    try {
      raise(c.number, "Src");
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.description(), c.text);
      EXPECT_EQ(e.source(), "Src");
    }
  }
}

}  // namespace rt

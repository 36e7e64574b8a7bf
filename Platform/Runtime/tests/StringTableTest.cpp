#include "Platform/Runtime/StringTable.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/Error.h"

namespace rt {

TEST(StringTableTest, LoadsByIdAndRaises326ForAnUnknownId) {
  StringTable table{{100, "Hello"}, {101, ""}};
  EXPECT_EQ(table.load(100), "Hello");
  EXPECT_EQ(table.load(101), "");
  EXPECT_FALSE(table.find(102));
  try {
    table.load(102);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), ResourceNotFound);
  }
}

}  // namespace rt

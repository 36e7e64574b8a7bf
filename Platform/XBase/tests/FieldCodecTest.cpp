// Text forms of numbers, dates and letter case inside records.
#include "Platform/XBase/FieldCodec.h"

#include <gtest/gtest.h>

#include "Platform/XBase/XBaseError.h"

namespace xb {
namespace {

TEST(FieldCodecTest, TextForms) {
  EXPECT_EQ(formatNumber(45000.125, 19, 8).value(), "     45000.12500000");
  EXPECT_EQ(formatNumber(-7, 5, 0).value(), "   -7");
  EXPECT_EQ(formatNumber(-0.001, 5, 2).value(), " 0.00");
  EXPECT_FALSE(formatNumber(100000, 5, 0));
  EXPECT_EQ(formatNumber(938123456789012.25, 20, 2).value(), "  938123456789012.25");  // more digits than scaling keeps
  EXPECT_EQ(parseNumber("  252"), 252);
  EXPECT_EQ(parseNumber(" -1.5x"), -1.5);
  EXPECT_EQ(parseNumber("abc"), 0);
  EXPECT_EQ(dtos(julianOfDtos("20240229")), "20240229");
  EXPECT_EQ(julianOfDtos("20230229"), 0);
  EXPECT_EQ(dtos(0), "        ");
}

}  // namespace
}  // namespace xb

#include <gtest/gtest.h>

#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"

namespace rt {
namespace {

struct Case {
  Variant value;
  const char* pattern;
  const char* expected;
};

TEST(FormatTest, NumberPatterns) {
  const Case cases[] = {
      {1, "000", "001"},
      {12, "000", "012"},
      {1000, "000", "1000"},  // more digits than places: all of them
      {7, "00000", "00007"},
      {255, "00000000", "00000255"},
      {"9", "0000000000000000", "0000000000000009"},
      {123456789012.0, "0000000000000000", "0000123456789012"},
      {0, "#", ""},
      {0, "0", "0"},
      {2.5, "0", "3"},  // half away from zero, unlike CInt
      {-2.5, "0", "-3"},
      {1.005, "0.00", "1.01"},
      {3.14159, "0.00", "3.14"},
      {0.5, "#.##", ".5"},
      {5, "#.##", "5."},
      {5, "0.0#", "5.0"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {999.999, "#,##0.00", "1,000.00"},
      {0.256, "0%", "26%"},
      {-12, "000", "-012"},
      {-0.001, "0.00", "0.00"},
      {-5, "0;(0)", "(5)"},
      {0, "0;(0);\"zero\"", "zero"},
      {123456, "00-0000", "12-3456"},
      {5, "\\#0", "#5"},
      {1.5, "", "1.5"},
      {1234.5, "Standard", "1,234.50"},
      {0.5, "Percent", "50.00%"},
      {2, "Fixed", "2.00"},
      {-3, "Yes/No", "Yes"},
      {0, "True/False", "False"},
      {"12", "000", "012"},
      {"abc", "000", "abc"},  // text that is no number comes back unchanged
      {Variant(), "000", ""},
      {Variant::null(), "000", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.pattern;
}

TEST(FormatTest, DatePatterns) {
  const Variant afternoon = dateOf(2026, 12, 7, 15, 4, 5);
  const Variant morning = dateOf(2026, 3, 1, 0, 9, 0);
  const Case cases[] = {
      {afternoon, "hh:mm:ss", "15:04:05"},
      {morning, "hh:mm:ss", "00:09:00"},
      {afternoon, "h:nn AM/PM", "3:04 PM"},
      {morning, "h:nn am/pm", "12:09 am"},
      {afternoon, "hA/P", "3P"},
      {afternoon, "yyyy-mm-dd", "2026-12-07"},
      {afternoon, "m/d/yy", "12/7/26"},
      {afternoon, "ddd dddd mmm mmmm", "Mon Monday Dec December"},
      {afternoon, "yyyymmdd\\Thhnnss", "20261207T150405"},
      {afternoon, "\"day\" d", "day 7"},
      {afternoon, "Short Date", "12/7/2026"},
      {afternoon, "Long Date", "Monday, December 7, 2026"},
      {afternoon, "Long Time", "3:04:05 PM"},
      {afternoon, "Short Time", "15:04"},
      {afternoon, "General Date", "12/7/2026 3:04:05 PM"},
      {afternoon, "q", "4"},
      {"12/7/2026", "yyyy", "2026"},
      {46000.5, "m/d/yyyy h:nn", "12/9/2025 12:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.pattern;
}

}  // namespace
}  // namespace rt
